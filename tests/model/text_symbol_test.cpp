/*
 * Tests the text symbol CQVXText: its stored record, the font defaults it exchanges with the
 * profile, and its drawing, copying and editing. The record tests build bytes by hand, load them
 * and compare what saving gives back. Loading starts after the type byte, which the caller reads
 * first to create the right symbol, while saving writes that byte itself. The drawing tests look
 * at the texts, clips and frames logged by a RecordingDC. The profile path and the installed
 * editor outlive a single text object, so tests that set them reset them at the end.
 */
#include "model/symbols/text_symbol.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "model/bar_info.h"
#include "model/symbols/symbol_list.h"
#include "platform/core/archive.h"
#include "platform/core/profile.h"
#include "symbol_recorder.h"

namespace {
void Append(std::vector<std::uint8_t>& v, std::initializer_list<int> bytes) {
  for (int b : bytes) v.push_back(static_cast<std::uint8_t>(b));
}
void Append(std::vector<std::uint8_t>& v, std::size_t n, char c) { v.insert(v.end(), n, static_cast<std::uint8_t>(c)); }

// Type 1, x 100, y -200, width 1440, height -720, char 0, track -1, reserved.
std::vector<std::uint8_t> Header() {
  return ByteList({1, 100, 0, 0x38, 0xFF, 0xA0, 0x05, 0x30, 0xFD, 0, 0xFF, 0});
}

// A text record: bold, centred, underlined, "Arial" at 240, "Hi", then the flags; the
// colour 0x00FF8040 follows only when flags bit 0 is set.
std::vector<std::uint8_t> TextRecord(int flags) {
  auto v = Header();
  Append(v, {1, 0, 2, 1, 5, 'A', 'r', 'i', 'a', 'l', 0xF0, 0x00, 2, 'H', 'i', 0, 0, flags, 0});
  if (flags & 1) Append(v, {0x40, 0x80, 0xFF, 0x00});
  return v;
}

// A profile of its own for the duration of a test.
class ProfileScope {
public:
  // Create this inside a running test, because outside one current_test_info() is null. A leftover
  // file is removed first, so a test that reads before it writes sees the built-in defaults.
  ProfileScope() {
    m_path = (std::filesystem::temp_directory_path() /
              ("qvx-text-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                 .string();
    std::filesystem::remove(m_path);
    SetProfilePath(m_path);
  }
  ~ProfileScope() {
    SetProfilePath("");
    std::filesystem::remove(m_path);
  }

private:
  std::string m_path;
};
}  // namespace

TEST(Text, RecordRoundTripsWithAndWithoutItsColour) {
  for (int flags : {0, 1}) {
    // The next record (a music glyph) must follow the text's last field directly.
    auto bytes = TextRecord(flags);
    const std::size_t textEnd = bytes.size();
    // The glyph makes a misread visible: taking a colour the flags do not announce, or missing one
    // they do, would put this record four bytes off.
    Append(bytes, {0, 1, 0, 2, 0, 15, 0, 15, 0, 0x41, 0xFF, 0});
    CArchive in(bytes);
    CSymbolList list;
    list.Read(in, 2, nullptr, nullptr);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(list.GetCount(), 2);
    auto* t = dynamic_cast<CQVXText*>(list.GetAt(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetPosition(FALSE), CPoint(100, -200));
    EXPECT_EQ(t->GetSize(), CSize(1440, -720));
    EXPECT_TRUE(t->IsBold());
    EXPECT_FALSE(t->IsItalic());
    EXPECT_EQ(t->GetAlignment(), 2);
    EXPECT_TRUE(t->IsUnderline());
    EXPECT_EQ(t->GetFace(), "Arial");
    EXPECT_EQ(t->GetFontSize(), 240);
    EXPECT_EQ(t->GetText(), "Hi");
    EXPECT_EQ(t->GetColor(), flags ? 0x00FF8040u : 0u);
    EXPECT_EQ(list.GetAt(1)->GetCharCode(), 0x41);
    CArchive out;
    list.Write(out);
    EXPECT_EQ(out.GetBuffer(), bytes) << flags;
    EXPECT_EQ(out.GetBuffer().size() - 12, textEnd);
  }
}

TEST(Text, ReservedBytesAreIgnoredAndAnUnflaggedColourIsKept) {
  auto bytes = TextRecord(0);
  const std::size_t n = bytes.size();
  // Without a colour the record ends with a reserved u16 at n - 4, the flags at n - 2 and one more
  // byte at n - 1. The flags stay 0, so the colour set before loading survives in memory but is
  // not written, and the reserved bytes are saved as zero.
  bytes[11] = 7;      // header reserved
  bytes[n - 4] = 5;   // u16 reserved
  bytes[n - 3] = 6;
  bytes[n - 1] = 8;   // byte after the flags
  CQVXText t;
  t.SetColor(RGB(1, 2, 3));
  CArchive in(bytes);
  in.ReadU8();
  t.Load(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(t.GetColor(), RGB(1, 2, 3));
  CArchive out;
  t.Save(out);
  EXPECT_EQ(out.GetBuffer(), TextRecord(0));
}

TEST(Text, StringsCrossTheOneByteLengthBoundary) {
  // Face of 254 bytes (one length byte), text of 255 (0xFF and a 16-bit length).
  auto bytes = Header();
  // 0xFF announces a 16-bit length, so 254 is the longest string with a single length byte. A
  // length of 255 would fit in one byte but has to be stored as 0xFF, 0xFF, 0x00.
  Append(bytes, {0, 1, 0, 0, 0xFE});
  Append(bytes, 254, 'F');
  Append(bytes, {0xF0, 0x00, 0xFF, 0xFF, 0x00});
  Append(bytes, 255, 't');
  Append(bytes, {0, 0, 0, 0});
  CArchive in(bytes);
  auto s = CreateSymbolByType(in.ReadU8());
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  auto* t = dynamic_cast<CQVXText*>(s.get());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetFace(), std::string(254, 'F'));
  EXPECT_EQ(t->GetText(), std::string(255, 't'));
  CArchive out;
  t->Save(out);
  EXPECT_EQ(out.GetBuffer(), bytes);

  // Cut anywhere, the record is an archive error.
  for (std::size_t cut : {13ul, 17ul, 275ul, bytes.size() - 1}) {
    CArchive part(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    auto p = CreateSymbolByType(part.ReadU8());
    EXPECT_THROW(p->Load(part), CArchiveException) << cut;
  }
}

TEST(Text, DefaultsComeFromTheProfile) {
  ProfileScope profile;
  CQVXText fresh;
  EXPECT_EQ(fresh.GetType(), 1);
  EXPECT_EQ(fresh.GetFace(), "Arial");
  EXPECT_EQ(fresh.GetFontSize(), 240);
  EXPECT_EQ(fresh.GetPlacementMode(), 1);
  EXPECT_EQ(fresh.GetRect(FALSE), CRect(0, 0, 1440, -720));
  EXPECT_EQ(fresh.GetFlags(), 0);

  WriteProfileString("Settings", "Font", "Times New Roman");
  WriteProfileInt("Settings", "FontSize", 360);
  WriteProfileInt("Settings", "FontBold", 1);
  WriteProfileInt("Settings", "FontItalic", 1);
  WriteProfileInt("Settings", "FontAlign", 1);
  WriteProfileInt("Settings", "FontUnd", 1);
  EXPECT_EQ(CQVXText().GetFace(), "Times New Roman");

  // A black default leaves the colour unchosen; any other colour is kept in the file.
  struct Case {
    int color;
    std::uint8_t flags;
  } cases[] = {{0, 0}, {0x0000FF, 1}};
  // Black saves no colour and still reads back as black; 0x0000FF, which is red in a COLORREF,
  // sets the flag and travels in the record.
  for (const Case& c : cases) {
    WriteProfileInt("Settings", "FontColor", c.color);
    CQVXText t;
    t.LoadFontDefaults();
    EXPECT_EQ(t.GetFace(), "Times New Roman");
    EXPECT_EQ(t.GetFontSize(), 360);
    EXPECT_TRUE(t.IsBold() && t.IsItalic() && t.IsUnderline());
    EXPECT_EQ(t.GetAlignment(), 1);
    EXPECT_EQ(t.GetColor(), static_cast<COLORREF>(c.color));
    EXPECT_EQ(t.GetFlags(), c.flags);
    CArchive out;
    t.Save(out);
    CArchive in(out.TakeBuffer());
    auto back = CreateSymbolByType(in.ReadU8());
    back->Load(in);
    EXPECT_EQ(static_cast<CQVXText*>(back.get())->GetColor(), static_cast<COLORREF>(c.color));
  }

  // The dialog's choices become the defaults.
  CQVXText chosen;
  // The size is passed as a float but kept whole with its fraction dropped, so 199.9 becomes 199.
  chosen.SetFont("Courier New", 199.9f, FALSE, FALSE, 2);
  chosen.SetColor(RGB(0, 128, 0));
  chosen.StoreFontDefaults();
  CQVXText next;
  next.LoadFontDefaults();
  EXPECT_EQ(next.GetFace(), "Courier New");
  EXPECT_EQ(next.GetFontSize(), 199);
  EXPECT_FALSE(next.IsBold());
  EXPECT_EQ(next.GetAlignment(), 2);
  EXPECT_EQ(next.GetColor(), RGB(0, 128, 0));
}

TEST(Text, DrawsIntoItsUnscaledBoxWithItsOwnFont) {
  // Bold 240 at (100, -200) on a page drawn at (1080, -1080): the box (1180, -1280) to
  // (2620, -2000), which is the device clip (1180, 1280)-(2620, 2000) under this mapping.
  // "Hi" measures 200.
  struct Case {
    std::uint8_t align;
    int textX;  // -1: nothing drawn
  } cases[] = {{0, 1180}, {1, 2420}, {2, 1800}, {3, -1}};
  // The text is 200 wide in a box from 1180 to 2620. Alignment 1 puts it against the right edge,
  // 2620 - 200 = 2420, and 2 centres it, 1180 + (1440 - 200) / 2 = 1800.
  for (const Case& c : cases) {
    RecordingDC r;
    r.SetPageMapping();
    r.dc->SetTextColor(RGB(9, 9, 9));
    r.dc->SetTextAlign(TA_CENTER | TA_BASELINE);
    CFont callers;
    callers.CreateFont(-100, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Callers");
    r.dc->SelectObject(&callers);

    CQVXText t;
    t.SetFont("Arial", 240, TRUE, FALSE, c.align);
    t.SetColor(RGB(0, 0, 200));
    t.SetText("Hi");
    t.SetPosition(100, -200, FALSE);
    t.Draw(r.dc.get(), 1080, -1080, 1, 1);

    if (c.textX < 0) {
      EXPECT_TRUE(r.log.texts.empty());
    } else {
      ASSERT_EQ(r.log.texts.size(), 1u) << int(c.align);
      const auto& text = r.log.texts[0];
      EXPECT_EQ(text.at, CPoint(c.textX, -1280)) << int(c.align);
      EXPECT_EQ(text.clip, CRect(1180, 1280, 2620, 2000));
      EXPECT_EQ(text.font.lfHeight, 240);  // a cell height
      EXPECT_EQ(text.font.lfWeight, FW_BOLD);
      EXPECT_EQ(text.font.FaceName(), "Arial");
      EXPECT_EQ(text.color, RGB(0, 0, 200));
    }
    // The caller's font and colour are put back and the clip is removed, even when nothing was
    // drawn. The text alignment is not returned to the caller's setting but left at TA_LEFT |
    // TA_TOP.
    EXPECT_EQ(r.dc->GetCurrentFont(), &callers);
    EXPECT_EQ(r.dc->GetTextColor(), RGB(9, 9, 9));
    EXPECT_EQ(r.dc->GetTextAlign(), TA_LEFT | TA_TOP);
    EXPECT_FALSE(r.dc->GetState().clip.has_value());
  }
}

TEST(Text, PositionScalesAndLongTextWraps) {
  RecordingDC r;
  CQVXText t;
  t.SetText("one two three four five six seven eight nine ten eleven twelve");
  t.SetBoxSize(1440, 2000);
  t.SetPosition(10, 4, FALSE);
  t.Draw(r.dc.get(), 100, 200, 8, 15);  // identity mapping, y down
  ASSERT_GT(r.log.texts.size(), 2u);
  // The position is scaled, 100 + 10 * 8 = 180 and 200 + 4 * 15 = 260, while the box keeps its
  // 1440 by 2000.
  EXPECT_EQ(r.log.texts[0].at, CPoint(180, 260));
  EXPECT_EQ(r.log.texts[0].clip, CRect(180, 260, 1620, 2260));
}

TEST(Text, FrameOnlyWhenSelectedAlone) {
  // State 1 draws the frame and leaves the same rectangle in m_rect, in device coordinates, where
  // y grows downwards.
  for (int state : {0, 1, 3}) {
    RecordingDC r;
    r.SetPageMapping();
    CQVXText t;
    t.SetPosition(100, -200, FALSE);
    t.Select(state);
    t.Draw(r.dc.get(), 1080, -1080, 1, 1);
    if (state == 1) {
      ASSERT_EQ(r.log.frames.size(), 1u);
      EXPECT_EQ(r.log.frames[0], CRect(1180, 1280, 2620, 2000));
      EXPECT_EQ(t.m_nStyle, 17u);
      EXPECT_EQ(t.m_rect, CRect(1180, 1280, 2620, 2000));
    } else {
      EXPECT_TRUE(r.log.frames.empty()) << state;
    }
  }
}

TEST(Text, CopiesTakeTheAttributesAndOnlyCopyFromTakesTheCharCode) {
  CQVXText proto;
  proto.SetPosition(300, 500, FALSE);
  proto.SetBoxSize(2000, -300);
  proto.SetCharCode(7);
  proto.SetText("Verse");
  proto.SetFont("Georgia", 300, TRUE, TRUE, 1);
  proto.SetUnderline(TRUE);
  proto.SetColor(RGB(10, 20, 30));
  proto.Select(1);

  CQVXText clone;
  // CopyGeometry takes more than position and size: text, font, colour and flags come along too.
  // The char code and the selection do not, while CopyFrom brings both.
  clone.CopyGeometry(proto);
  CQVXText copy;
  copy.CopyFrom(proto);
  for (const CQVXText* t : {&clone, &copy}) {
    EXPECT_EQ(t->GetPosition(FALSE), CPoint(300, 500));
    EXPECT_EQ(t->GetSize(), CSize(2000, -300));
    EXPECT_EQ(t->GetText(), "Verse");
    EXPECT_EQ(t->GetFace(), "Georgia");
    EXPECT_EQ(t->GetFontSize(), 300);
    EXPECT_TRUE(t->IsBold() && t->IsItalic() && t->IsUnderline());
    EXPECT_EQ(t->GetAlignment(), 1);
    EXPECT_EQ(t->GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(t->GetFlags(), CQVXText::kColorChosen);
  }
  EXPECT_EQ(clone.GetCharCode(), 0);
  EXPECT_FALSE(clone.IsSelected());
  EXPECT_EQ(copy.GetCharCode(), 7);
  EXPECT_EQ(copy.GetSelectState(), 1);
}

TEST(Text, BoxIsInTwipsWhateverThePlacementAndConvertedOnABar) {
  CBarInfo2 bar;
  bar.SetWidth(static_cast<std::uint16_t>(8 * 480 + 600));  // 8 units per tick
  bar.SetStartTick(4800);
  auto* t = bar.AddSymbol(std::make_unique<CQVXText>());
  t->SetPosition(5, 7, FALSE);
  t->SetPlacementMode(0);
  // On a bar the box is converted to ticks and vertical units: 1440 / 8 = 180 and 720 / 15 = 48,
  // so from (5, 7) it reaches (185, 55). The bar's start tick of 4800 does not enter the result.
  EXPECT_EQ(t->GetRect(TRUE), CRect(5, 7, 185, 55));
}

TEST(Text, EditPropertiesRunsTheInstalledDialog) {
  CQVXText t;
  EXPECT_EQ(t.EditProperties(0, 0, nullptr), 0);  // no dialog: nothing happens
  // The editor is static and would serve later texts too, so it is cleared again below. The return
  // value is 0 with or without one; the changed text is what shows that it ran.
  CQVXText::SetEditor([](CQVXText& text, CWnd*) { text.SetText("edited"); });
  EXPECT_EQ(t.EditProperties(0, 0, nullptr), 0);
  CQVXText::SetEditor(nullptr);
  EXPECT_EQ(t.GetText(), "edited");
}
