/*
 * Formats numbers as text, working on decimal digits so that values beyond 64 bits pass through
 * too. GetCommaNum picks between plain separators and GetExponentialNum, which scales the leading
 * digits and asks GetUnitName for the suffix. The integer overloads only convert to text and
 * forward.
 */
#include "services/UnitHelper.h"

#include <regex>

namespace {

// "-" and "007" fail; "0" and "-0" pass.
bool IsCanonical(std::string_view num) {
  std::string_view digits = num.substr(!num.empty() && num[0] == '-' ? 1 : 0);
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}

// Gives 1 for zero or negative e; the result must fit in 64 bits.
int64_t Pow10(int e) {
  int64_t p = 1;
  while (e-- > 0) p *= 10;
  return p;
}

// value / divisor rounded half to even; both positive.
int64_t DivideHalfEven(int64_t value, int64_t divisor) {
  // By 10, 12345 ties and stays at the even 1234, while 12355 goes up to 1236.
  int64_t q = value / divisor, r = value % divisor;
  if (2 * r > divisor || (2 * r == divisor && q % 2 != 0)) ++q;
  return q;
}

// Hundredths as the shortest decimal: 123400 -> "1234", 1234 -> "12.34", 1230 -> "12.3".
std::string HundredthsText(int64_t hundredths) {
  std::string text = std::to_string(hundredths / 100);
  int frac = static_cast<int>(hundredths % 100);
  if (frac == 0) return text;
  text += '.';
  text += static_cast<char>('0' + frac / 10);
  if (frac % 10) text += static_cast<char>('0' + frac % 10);
  return text;
}

}  // namespace

std::string UnitHelper::AddThousandsSeparators(const std::string& text) {
  // Matches empty positions with a multiple of three digits to their right; \B keeps a comma from
  // landing before the first digit, also after a minus sign.
  static const std::regex groups(R"(\B(?=(\d{3})+(?!\d)))");
  return std::regex_replace(text, groups, ",");
}

std::string UnitHelper::GetCommaNum(int64_t num, bool shortStr) {
  // The view refers to a temporary string, which lives until the call has returned its own copy.
  return GetCommaNum(std::string_view(std::to_string(num)), shortStr);
}

std::string UnitHelper::GetCommaNum(std::string_view num, bool shortStr) {
  if (!IsCanonical(num)) return std::string(num);
  // Canonical text: below the limit means negative or at most 4 (6) digits.
  bool small = num[0] == '-' || num.size() <= (shortStr ? 4u : 6u);
  if (small) return AddThousandsSeparators(std::string(num));
  return GetExponentialNum(num, shortStr);
}

std::string UnitHelper::GetExponentialNum(int64_t num, bool shortStr) {
  return GetExponentialNum(std::string_view(std::to_string(num)), shortStr);
}

std::string UnitHelper::GetExponentialNum(std::string_view num, bool shortStr) {
  if (!IsCanonical(num)) return std::string(num);
  if (num[0] == '-') return "-" + GetExponentialNum(num.substr(1), shortStr);
  const int len = static_cast<int>(num.size());
  // Fewer than four digits would make n below negative.
  if (!shortStr && len < 4) return std::string(num);  // already its own long form
  const int kept = std::min(len, shortStr ? 5 : 4);
  const int64_t leading = std::stoll(std::string(num.substr(0, kept)));
  // d = leading / 10^(kept-1); a = d (short) or d * 1000 (long); v = a * 10^(n mod 3).
  const int n = shortStr ? len - 1 : len - 4;
  // Short 12345678: leading 12345, n = 7, e = -3, so 12345 / 10 ties to 1234 hundredths, "12.34"
  // with unit 2, "M". Long: leading 1234, n = 4, e = 1, giving 12340 with unit 1, "12,340K".
  const int e = (shortStr ? 0 : 3) + n % 3 - (kept - 1);
  // v in hundredths, rounded half to even where digits fall off.
  const int64_t hundredths = e + 2 >= 0 ? leading * Pow10(e + 2) : DivideHalfEven(leading, Pow10(-(e + 2)));
  std::string text = HundredthsText(hundredths);
  if (!shortStr) text = AddThousandsSeparators(text);
  return text + GetUnitName(n / 3);
}

std::string UnitHelper::GetUnitName(int index) {
  if (index < 0) return "";
  if (index < static_cast<int>(UNIT_NAME.size())) return UNIT_NAME[index];
  // The first index past the table, 5, becomes 1, which is "AA".
  return GetABC(index - 4);
}

std::string UnitHelper::GetABC(int index) {
  std::string letters;
  // Index 1 gives 27, "AA"; index 26 gives 52, whose remainder 0 is written as "Z" and borrows one
  // from the next letter, "AZ".
  int64_t m = static_cast<int64_t>(index) + 26;
  while (m > 0) {
    int64_t r = m % 26;
    if (r == 0) {
      letters.insert(letters.begin(), 'Z');
      m = m / 26 - 1;
    } else {
      letters.insert(letters.begin(), static_cast<char>('A' + r - 1));
      m /= 26;
    }
  }
  return letters;
}
