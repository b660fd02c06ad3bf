#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/PersistentSingleton.h"

// Large numbers for rewards and play counts: thousands separators and unit suffixes.
class UnitHelper : public PersistentSingleton<UnitHelper> {
 public:
  static constexpr std::array<const char*, 5> UNIT_NAME = {"", "K", "M", "B", "T"};

  // Below 10000 (short form) or 1000000 (long form): the digits with "," between groups of
  // three; above, GetExponentialNum. 98765 long -> "98,765"; 12345678 short -> "12.34M".
  static std::string GetCommaNum(int64_t num, bool shortStr);
  // The same for an integer of any size written as canonical decimal text ("-" and digits, no
  // leading zeros). Other text comes back unchanged.
  static std::string GetCommaNum(std::string_view num, bool shortStr);

  // Short form: five leading digits scaled into 0..999.99 of a unit, two decimals rounded
  // half to even ("12.34M"). Long form: four leading digits times a power of ten, with
  // separators ("12,340K"). Meant for numbers past GetCommaNum's limits.
  static std::string GetExponentialNum(int64_t num, bool shortStr);
  static std::string GetExponentialNum(std::string_view num, bool shortStr);

  // Unit suffix of a power of 1000: "", "K", "M", "B", "T", then "AA", "AB", ... "AZ", "BA", ...
  static std::string GetUnitName(int index);
  // Letter pair for index 1 ("AA") and up: index + 26 in bijective base 26, "A" = 1 ... "Z" = 26.
  static std::string GetABC(int index);

  // Inserts "," before every group of three digits counted from the right of each digit run.
  static std::string AddThousandsSeparators(const std::string& text);
};
