/*
 * Checks how shape symbols are created and edited. The factory must give each type number its
 * class and keep the number, and creation by class name must agree with the runtime names. Editing
 * is passed to one replaceable colour dialog hook, which works directly on the symbol.
 */
#include "model/symbols/graphic.h"

#include <gtest/gtest.h>

#include "model/symbols/ellipse_symbol.h"
#include "model/symbols/line_symbol.h"
#include "model/symbols/rectangle_symbol.h"

TEST(Graphic, FactoryMakesTheShapeClasses) {
  const struct {
    std::uint8_t type;
    const char* name;
  } cases[] = {
      {11, "CQVXLine"}, {12, "CQVXRectangle"}, {13, "CQVXEllipse"}, {17, "CQVXGraphic"}, {19, "CQVXGraphic"},
  };
  for (const auto& c : cases) {
    auto s = CreateSymbolByType(c.type);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetRuntimeClassName(), c.name) << int(c.type);
    // Types 17 and 19 share a class name, so the stored type is what keeps them distinct.
    EXPECT_EQ(s->GetType(), c.type);
    EXPECT_TRUE(s->IsKindOf("CQVXGraphic")) << int(c.type);
    EXPECT_TRUE(s->IsKindOf("CQVXSymbol")) << int(c.type);
  }
  for (const char* name : {"CQVXGraphic", "CQVXLine", "CQVXRectangle", "CQVXEllipse"}) {
    auto o = qvx::CreateObjectByName(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_STREQ(o->GetRuntimeClassName(), name);
  }
}

namespace {
CQVXGraphic* gEdited = nullptr;
void RecolourRectangles(CQVXGraphic& g) {
  gEdited = &g;
  // Only rectangles are recoloured, which is why the line below reaches the hook yet keeps pen
  // colour 0.
  if (auto* r = dynamic_cast<CQVXRectangle*>(&g)) r->SetPenColor(RGB(9, 8, 7));
}
}  // namespace

TEST(Graphic, EditingRunsTheColourDialogOnTheSymbol) {
  CQVXRectangle r;
  CQVXLine line;
  EXPECT_EQ(r.EditProperties(10, 20, nullptr), 0);  // no dialog installed: nothing changes
  EXPECT_EQ(r.GetPenColor(), 0u);

  CQVXGraphic::ColorDialogHook old = CQVXGraphic::SetColorDialogHook(RecolourRectangles);
  // The result is 0 with or without a hook, so the change has to be read from the symbol itself.
  EXPECT_EQ(r.EditProperties(10, 20, nullptr), 0);
  EXPECT_EQ(gEdited, &r);
  EXPECT_EQ(r.GetPenColor(), RGB(9, 8, 7));
  EXPECT_EQ(line.EditProperties(0, 0, nullptr), 0);
  EXPECT_EQ(gEdited, &line);
  EXPECT_EQ(line.GetPenColor(), 0u);
  CQVXGraphic::SetColorDialogHook(old);
}
