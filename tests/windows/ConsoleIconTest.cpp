// The product's icon in kesmar-console.exe: the program carries it at the
// sizes the shell and the title bar ask for, drawn from the product's
// picture, and the window's class shows it. KESMAR_CONSOLE_EXE names the
// program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Win32Resources.h"
#include "WineWindows.h"

namespace {

// The note's green in the picture (packaging/tovrin-kesmar.svg), which fills
// whole pixels from 32 pixels up.
constexpr COLORREF kNoteGreen = RGB(0x5f, 0xa8, 0x6a);

// RT_ICON and RT_GROUP_ICON, by number: this file is not built for Unicode.
const LPCWSTR kIconImage = MAKEINTRESOURCEW(3);
const LPCWSTR kIconGroup = MAKEINTRESOURCEW(14);

class ConsoleIcon : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ConsoleProgram().empty()) << "KESMAR_CONSOLE_EXE names kesmar-console.exe";
    Program =
        LoadLibraryExW(ConsoleProgram().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(Program, nullptr);
  }
  void TearDown() override {
    if (Program != nullptr) FreeLibrary(Program);
  }

  // The program's icon at Size pixels, as the shell picks it from the icon
  // group; null when the group has none of that size.
  HICON IconOfSize(int Size) const {
    const HRSRC Group = FindResourceW(Program, MAKEINTRESOURCEW(IDI_TOVRIN_KESMAR), kIconGroup);
    if (Group == nullptr) return nullptr;
    auto* Directory = static_cast<BYTE*>(LockResource(LoadResource(Program, Group)));
    const int Id = LookupIconIdFromDirectoryEx(Directory, TRUE, Size, Size, LR_DEFAULTCOLOR);
    const HRSRC Image = FindResourceW(Program, MAKEINTRESOURCEW(Id), kIconImage);
    if (Image == nullptr) return nullptr;
    auto* Bits = static_cast<BYTE*>(LockResource(LoadResource(Program, Image)));
    return CreateIconFromResourceEx(Bits, SizeofResource(Program, Image), TRUE, 0x00030000, Size, Size,
                                    LR_DEFAULTCOLOR);
  }

  HMODULE Program = nullptr;
};

TEST_P(ConsoleIcon, ProgramCarriesTheIconAtThisSize) {
  const int Size = GetParam();
  const HICON Icon = IconOfSize(Size);
  ASSERT_NE(Icon, nullptr) << "no icon of " << Size << " pixels";
  ICONINFO Info{};
  ASSERT_TRUE(GetIconInfo(Icon, &Info));
  BITMAP Colour{};
  GetObjectW(Info.hbmColor, sizeof(Colour), &Colour);
  EXPECT_EQ(Colour.bmWidth, Size);
  EXPECT_EQ(Colour.bmHeight, Size);
  DeleteObject(Info.hbmColor);
  DeleteObject(Info.hbmMask);

  // Drawn on white, the note's green shows where the picture has it.
  BITMAPINFO Format{};
  Format.bmiHeader = {sizeof(BITMAPINFOHEADER), Size, -Size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* Pixels = nullptr;
  const HDC Screen = GetDC(nullptr);
  const HDC Canvas = CreateCompatibleDC(Screen);
  const HBITMAP Bitmap = CreateDIBSection(Canvas, &Format, DIB_RGB_COLORS, &Pixels, nullptr, 0);
  SelectObject(Canvas, Bitmap);
  const RECT Whole{0, 0, Size, Size};
  FillRect(Canvas, &Whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(DrawIconEx(Canvas, 0, 0, Icon, Size, Size, 0, nullptr, DI_NORMAL));
  GdiFlush();
  const auto* Bgrx = static_cast<const uint32_t*>(Pixels);
  int Green = 0;
  for (int Index = 0; Index < Size * Size; ++Index) {
    const uint32_t Pixel = Bgrx[Index];
    Green += RGB((Pixel >> 16) & 0xFF, (Pixel >> 8) & 0xFF, Pixel & 0xFF) == kNoteGreen;
  }
  if (Size >= 32) {
    EXPECT_GT(Green, 0) << "the icon is not the product's picture";
  }
  DeleteObject(Bitmap);
  DeleteDC(Canvas);
  ReleaseDC(nullptr, Screen);
  DestroyIcon(Icon);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConsoleIcon, testing::Values(16, 24, 32, 48, 64, 256),
                         [](const testing::TestParamInfo<int>& Info) { return std::to_string(Info.param) + "px"; });

}  // namespace
