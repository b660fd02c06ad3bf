#!/bin/sh
# Fails when a file of src/rules includes anything but standard headers, other rules headers and
# the plain config records (which must themselves include standard headers only).
src="${1:?usage: check_includes.sh SRC_DIR}"
allowed='^(rules/[A-Za-z0-9_]+\.h|config/LevelConfig\.h|config/ElementDetailConfig\.h|config/ConfigTypes\.h)$'
status=0
check() {  # file, pattern for quoted includes
  grep -n '^[[:space:]]*#[[:space:]]*include' "$1" | while IFS= read -r line; do
    name=$(printf '%s\n' "$line" | sed -n 's/.*#[[:space:]]*include[[:space:]]*\([<"][^>"]*[>"]\).*/\1/p')
    case "$name" in
      \<*\>) inner=${name#<}; inner=${inner%>}
             printf '%s\n' "$inner" | grep -Eq '^[a-z_0-9]+$' || echo "$1: ${line#*:} is not a standard header" ;;
      \"*\") inner=${name#\"}; inner=${inner%\"}
             printf '%s\n' "$inner" | grep -Eq "$2" || echo "$1: ${line#*:} is outside the rules and the config records" ;;
      *) echo "$1: cannot read ${line#*:}" ;;
    esac
  done
}
found=$( { for f in "$src"/rules/*.h "$src"/rules/*.cpp; do [ -e "$f" ] && check "$f" "$allowed"; done
           for f in LevelConfig.h ElementDetailConfig.h ConfigTypes.h; do check "$src/config/$f" "$allowed"; done; } )
if [ -n "$found" ]; then
  printf '%s\n' "$found"
  exit 1
fi
echo "src/rules includes only standard headers, rules headers and the config records"
