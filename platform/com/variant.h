#pragma once
// The values that cross a dispatch call, and the one place that turns one type into another
// (script arguments, and PARAM texts of pages that arrive as text).
//
// Rules: a boolean becomes 1 or 0 as a number and "True"/"False" as text; any nonzero number
// and the texts "true", "-1" and "1" are true; "false" and "0" are false. Numbers in text may
// be decimal, "0x"/"&H" hexadecimal, or real; reals round half to even into integers. A value
// outside the target's range is DISP_E_OVERFLOW, text that is no number DISP_E_TYPEMISMATCH.
#include <cstdint>
#include <string>
#include <variant>

#include "platform/com/com_types.h"

enum class VarType { Empty, Bool, I2, I4, R4, R8, BStr, Color };

const char* VarTypeName(VarType type);

// OLE_COLOR: 0x00BBGGRR.
struct OleColor {
  std::uint32_t value = 0;
  bool operator==(const OleColor&) const = default;
};

class CVariant {
public:
  CVariant() = default;
  static CVariant Bool(bool v) { return CVariant(v); }
  static CVariant I2(std::int16_t v) { return CVariant(v); }
  static CVariant I4(std::int32_t v) { return CVariant(v); }
  static CVariant R4(float v) { return CVariant(v); }
  static CVariant R8(double v) { return CVariant(v); }
  static CVariant Str(std::string v) { return CVariant(std::move(v)); }
  static CVariant Color(std::uint32_t v) { return CVariant(OleColor{v}); }

  VarType Type() const { return static_cast<VarType>(m_value.index()); }
  bool IsEmpty() const { return Type() == VarType::Empty; }

  // The value as stored; the type must match (checked by the callers through Type).
  bool AsBool() const { return std::get<bool>(m_value); }
  std::int16_t AsI2() const { return std::get<std::int16_t>(m_value); }
  std::int32_t AsI4() const { return std::get<std::int32_t>(m_value); }
  float AsR4() const { return std::get<float>(m_value); }
  double AsR8() const { return std::get<double>(m_value); }
  const std::string& AsStr() const { return std::get<std::string>(m_value); }
  std::uint32_t AsColor() const { return std::get<OleColor>(m_value).value; }

  // This value as another type; out is left alone on failure.
  HRESULT ChangeType(VarType to, CVariant& out) const;
  // Text for messages and tests: "I2:-1", "BStr:abc".
  std::string Describe() const;

  bool operator==(const CVariant&) const = default;

private:
  template <class T>
  explicit CVariant(T v) : m_value(std::move(v)) {}
  std::variant<std::monostate, bool, std::int16_t, std::int32_t, float, double, std::string, OleColor>
      m_value;
};
