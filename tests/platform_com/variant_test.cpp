/*
 * Runs a table of source values and target types through ChangeType and checks both the returned
 * code and the value delivered. A successful row must yield exactly the listed variant, type
 * included, and a failing row must leave the caller's output as it was.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

namespace {

// One table for every coercion a script argument or a page's PARAM text goes through.
TEST(VariantCoercion, Table) {
  struct Case {
    CVariant in;
    VarType to;
    HRESULT hr;
    CVariant out;
  };
  // Some rows are easy to misread. True becomes the number 1, while any of 1, -1 and "-1" reads as
  // true. An empty variant converts to 0, but empty text is a mismatch. Spaces around a number are
  // accepted, trailing letters are not. Text beyond 16 bits, "70000", is an overflow, yet "1e400",
  // beyond a double, is a mismatch. A colour keeps the bits of a signed number, so the lowest
  // 32-bit integer becomes 0x80000000; it is written as -2147483647 - 1 because 2147483648 does
  // not fit an int.
  const Case cases[] = {
      // Booleans as numbers and text.
      {CVariant::Bool(true), VarType::I2, S_OK, CVariant::I2(1)},
      {CVariant::Bool(false), VarType::I4, S_OK, CVariant::I4(0)},
      {CVariant::Bool(true), VarType::BStr, S_OK, CVariant::Str("True")},
      {CVariant::I4(1), VarType::Bool, S_OK, CVariant::Bool(true)},
      {CVariant::I4(0), VarType::Bool, S_OK, CVariant::Bool(false)},
      {CVariant::I2(-1), VarType::Bool, S_OK, CVariant::Bool(true)},
      {CVariant::Str("true"), VarType::Bool, S_OK, CVariant::Bool(true)},
      {CVariant::Str("False"), VarType::Bool, S_OK, CVariant::Bool(false)},
      {CVariant::Str("0"), VarType::Bool, S_OK, CVariant::Bool(false)},
      {CVariant::Str("-1"), VarType::Bool, S_OK, CVariant::Bool(true)},
      {CVariant::Str("yes"), VarType::Bool, DISP_E_TYPEMISMATCH, {}},
      // 16-bit numbers: range checked, reals rounded half to even.
      {CVariant::I4(32767), VarType::I2, S_OK, CVariant::I2(32767)},
      {CVariant::I4(-32768), VarType::I2, S_OK, CVariant::I2(-32768)},
      {CVariant::I4(32768), VarType::I2, DISP_E_OVERFLOW, {}},
      {CVariant::I4(-32769), VarType::I2, DISP_E_OVERFLOW, {}},
      {CVariant::R8(2.5), VarType::I2, S_OK, CVariant::I2(2)},
      {CVariant::R8(3.5), VarType::I2, S_OK, CVariant::I2(4)},
      {CVariant::R8(-2.6), VarType::I2, S_OK, CVariant::I2(-3)},
      {CVariant::Str(" 12 "), VarType::I2, S_OK, CVariant::I2(12)},
      {CVariant::Str("70000"), VarType::I2, DISP_E_OVERFLOW, {}},
      {CVariant::Str("12abc"), VarType::I2, DISP_E_TYPEMISMATCH, {}},
      {CVariant::Str(""), VarType::I2, DISP_E_TYPEMISMATCH, {}},
      {CVariant(), VarType::I2, S_OK, CVariant::I2(0)},
      // 32-bit numbers and colours; hexadecimal text.
      {CVariant::Str("0x10"), VarType::I4, S_OK, CVariant::I4(16)},
      {CVariant::Str("&HFF"), VarType::I4, S_OK, CVariant::I4(255)},
      {CVariant::R8(3e9), VarType::I4, DISP_E_OVERFLOW, {}},
      {CVariant::Str("255"), VarType::Color, S_OK, CVariant::Color(255)},
      {CVariant::I4(-2147483647 - 1), VarType::Color, S_OK, CVariant::Color(0x80000000u)},
      {CVariant::Color(0x00FF00), VarType::I4, S_OK, CVariant::I4(0xFF00)},
      // Reals and text.
      {CVariant::Str("1.5"), VarType::R4, S_OK, CVariant::R4(1.5f)},
      {CVariant::I2(7), VarType::R8, S_OK, CVariant::R8(7.0)},
      {CVariant::R8(0.25), VarType::BStr, S_OK, CVariant::Str("0.25")},
      {CVariant::I2(-5), VarType::BStr, S_OK, CVariant::Str("-5")},
      {CVariant::Str("1e400"), VarType::R8, DISP_E_TYPEMISMATCH, {}},
      {CVariant::I4(3), VarType::Empty, DISP_E_TYPEMISMATCH, {}},
  };
  for (const Case& c : cases) {
    // The rows carry no label, so a failure is identified by its source value and target type.
    SCOPED_TRACE(c.in.Describe() + " -> " + VarTypeName(c.to));
    // A marker no row expects as its result, so that a conversion which writes its output before
    // failing is noticed.
    CVariant out = CVariant::Str("untouched");
    EXPECT_EQ(c.in.ChangeType(c.to, out), c.hr);
    EXPECT_EQ(out, SUCCEEDED(c.hr) ? c.out : CVariant::Str("untouched"));
  }
}

}  // namespace
