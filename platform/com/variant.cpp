/*
 * Converts variants from one type to another and describes them as text. ChangeType copies a value
 * that already has the target type, builds text directly, and sends every other conversion through
 * a double: ToReal reads the source, then ToInteger or a range test fits it to the target. A
 * double holds every 32-bit integer exactly, so the detour loses nothing for I2, I4 and Color.
 * Type() casts the index of the stored alternative, so the order of VarType must match the
 * alternatives of m_value.
 */
#include "platform/com/variant.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

// Compares byte by byte, so only strings of equal length can match; the registration store uses it
// for class ids too.
bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

const char* VarTypeName(VarType type) {
  switch (type) {
    case VarType::Empty: return "Empty";
    case VarType::Bool: return "Bool";
    case VarType::I2: return "I2";
    case VarType::I4: return "I4";
    case VarType::R4: return "R4";
    case VarType::R8: return "R8";
    case VarType::BStr: return "BStr";
    case VarType::Color: return "Color";
  }
  return "?";
}

namespace {

std::string Trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// A number written in text; false when the text is not one whole number.
bool ParseNumber(const std::string& text, double& out) {
  std::string t = Trimmed(text);
  if (t.empty()) return false;
  bool negative = false;
  std::size_t p = 0;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    p = 1;
  }
  std::string rest = t.substr(p);
  bool hex = false;
  // A bare "0x" is too short to count as hexadecimal; strtod below then stops at the x and the
  // text is refused.
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) hex = true;
  if (rest.size() > 2 && rest[0] == '&' && (rest[1] == 'h' || rest[1] == 'H')) hex = true;
  if (hex) {
    std::string digits = rest.substr(2);
    // Eight digits are the most that fit in 32 bits: "&HFFFFFFFF" gives 4294967295. A sign applies
    // afterwards, so "-0x10" gives -16.
    if (digits.empty() || digits.size() > 8) return false;
    for (char c : digits)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    double v = static_cast<double>(std::strtoul(digits.c_str(), nullptr, 16));
    out = negative ? -v : v;
    return true;
  }
  // strtod itself would accept leading blanks, a second sign, "inf" and "nan"; requiring a digit
  // or a point first rejects them.
  if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.')) return false;
  // strtod sets errno only on an error, so an old ERANGE would otherwise fail a good number.
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(rest.c_str(), &end);
  // The end test rejects trailing text such as "12abc"; the others reject values too large for a
  // double, such as "1e999".
  if (end != rest.c_str() + rest.size() || errno == ERANGE || !std::isfinite(v)) return false;
  out = negative ? -v : v;
  return true;
}

// The variant as a real number; false for text that is no number.
HRESULT ToReal(const CVariant& v, double& out) {
  switch (v.Type()) {
    // An Empty variant counts as 0, whereas empty text is a type mismatch.
    case VarType::Empty: out = 0; return S_OK;
    case VarType::Bool: out = v.AsBool() ? 1 : 0; return S_OK;
    case VarType::I2: out = v.AsI2(); return S_OK;
    case VarType::I4: out = v.AsI4(); return S_OK;
    case VarType::R4: out = v.AsR4(); return S_OK;
    case VarType::R8: out = v.AsR8(); return S_OK;
    case VarType::Color: out = static_cast<double>(v.AsColor()); return S_OK;
    case VarType::BStr: {
      std::string t = Trimmed(v.AsStr());
      if (SameNameNoCase(t, "true")) { out = 1; return S_OK; }
      if (SameNameNoCase(t, "false")) { out = 0; return S_OK; }
      return ParseNumber(t, out) ? S_OK : DISP_E_TYPEMISMATCH;
    }
  }
  return DISP_E_TYPEMISMATCH;
}

// Round half to even, then check the range.
HRESULT ToInteger(double v, double lo, double hi, std::int64_t& out) {
  // NaN has to be caught here: it compares false with both bounds and would reach the integer
  // cast, which is undefined for it.
  if (!std::isfinite(v)) return DISP_E_OVERFLOW;
  // Rounding comes before the range test, so for I2 32767.4 becomes 32767 and fits, while 32767.5
  // becomes 32768 and overflows. 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(v);  // the default rounding mode rounds half to even
  if (r < lo || r > hi) return DISP_E_OVERFLOW;
  out = static_cast<std::int64_t>(r);
  return S_OK;
}

std::string RealText(double v) {
  // Integral values print without point or exponent, 3.0 as "3". The bound keeps the cast within
  // long long and sends infinities to the format below.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

HRESULT CVariant::ChangeType(VarType to, CVariant& out) const {
  // Comes first so that Empty to Empty succeeds, although the switch refuses Empty as a target for
  // everything else.
  if (to == Type()) {
    out = *this;
    return S_OK;
  }
  switch (to) {
    case VarType::Empty:
      return DISP_E_TYPEMISMATCH;
    case VarType::BStr:
      switch (Type()) {
        case VarType::Empty: out = Str(""); return S_OK;
        case VarType::Bool: out = Str(AsBool() ? "True" : "False"); return S_OK;
        case VarType::I2: out = Str(std::to_string(AsI2())); return S_OK;
        case VarType::I4: out = Str(std::to_string(AsI4())); return S_OK;
        case VarType::R4: out = Str(RealText(AsR4())); return S_OK;
        case VarType::R8: out = Str(RealText(AsR8())); return S_OK;
        case VarType::Color: out = Str(std::to_string(AsColor())); return S_OK;
        default: return DISP_E_TYPEMISMATCH;
      }
    default: break;
  }
  double real = 0;
  if (HRESULT hr = ToReal(*this, real); FAILED(hr)) return hr;
  std::int64_t whole = 0;
  switch (to) {
    // No rounding takes place, so 0.4 is true.
    case VarType::Bool: out = Bool(real != 0); return S_OK;
    case VarType::I2:
      if (HRESULT hr = ToInteger(real, -32768, 32767, whole); FAILED(hr)) return hr;
      out = I2(static_cast<std::int16_t>(whole));
      return S_OK;
    case VarType::I4:
      if (HRESULT hr = ToInteger(real, -2147483648.0, 2147483647.0, whole); FAILED(hr)) return hr;
      out = I4(static_cast<std::int32_t>(whole));
      return S_OK;
    case VarType::Color:
      // Colours also arrive as negative 32-bit numbers (system colours have the top bit).
      if (HRESULT hr = ToInteger(real, -2147483648.0, 4294967295.0, whole); FAILED(hr)) return hr;
      // The cast wraps modulo 2^32: -1 becomes 0xFFFFFFFF and -2147483643 becomes 0x80000005.
      out = Color(static_cast<std::uint32_t>(whole));
      return S_OK;
    case VarType::R4:
      // Tested before the cast, because converting a double beyond the range of float is
      // undefined.
      if (std::fabs(real) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      out = R4(static_cast<float>(real));
      return S_OK;
    case VarType::R8: out = R8(real); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

std::string CVariant::Describe() const {
  CVariant text;
  if (Type() == VarType::Empty) return "Empty";
  // The result needs no test: with Empty handled above, every type has a text form, so text holds
  // a string when AsStr reads it.
  ChangeType(VarType::BStr, text);
  return std::string(VarTypeName(Type())) + ":" + text.AsStr();
}
