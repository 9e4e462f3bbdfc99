// The pure rules of the game integration, case by case.

#include <gtest/gtest.h>

#include "game/game.hpp"
#include "game/paths.hpp"
#include "game/start_menu.hpp"
#include "game/steam_library.hpp"
#include "game/text.hpp"

namespace tarnwick::game {
namespace {

using Roots = std::vector<std::string>;

TEST(LibraryManifest, ReadsPathLinesInFileOrder) {
  struct Case {
    const char* name;
    std::string manifest;
    Roots roots;
  };
  // The odd-backslash case holds a, three backslashes, b, one backslash, c. The first two become
  // one, the third has no partner and stays, and so does the last, which leaves two before b and
  // one before c. A missing closing quote is accepted but a missing opening one is not, and an
  // empty value still yields an empty root.
  const Case cases[] = {
      {"Steam's own layout, backslashes doubled",
       "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files "
       "(x86)\\\\Steam\"\n"
       "\t\t\"label\"\t\t\"\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\Games\\\\Steam\"\n\t}\n}"
       "\n",
       {"C:\\Program Files (x86)\\Steam", "D:\\Games\\Steam"}},
      {"CRLF line ends, no final line feed",
       "\"path\" \"D:\\\\A\"\r\n\"path\" \"E:\\\\B\"",
       {"D:\\A", "E:\\B"}},
      {"trailing backslash kept", "\"path\"\t\"D:\\\\SteamLibrary\\\\\"\n", {"D:\\SteamLibrary\\"}},
      {"odd backslashes: pairs made single left to right",
       "\"path\" \"a\\\\\\b\\c\"\n",
       {"a\\\\b\\c"}},
      {"key only", "\"path\"\n", {}},
      {"value without quotes", "\"path\"\t\tD:\\\\Steam\n", {}},
      {"value with an opening quote only", "\"path\"\t\t\"D:\\\\Steam\n", {"D:\\Steam"}},
      {"capital P", "\"Path\"\t\"D:\\\\Steam\"\n", {}},
      {"key not at the start", "x \"path\" \"D:\\\\Steam\"\n", {}},
      {"Unicode white space trimmed",
       "\xE3\x80\x80\xC2\xA0\t\"path\" \"F:\\\\Lib\"\xE2\x80\xA8\n",
       {"F:\\Lib"}},
      {"longer key starting with path", "\"pathx\" \"D:\\\\A\"\n", {}},
      {"empty value", "\"path\" \"\"\n", {""}},
      {"duplicates kept", "\"path\" \"D:\\\\A\"\n\"path\" \"D:\\\\A\"\n", {"D:\\A", "D:\\A"}},
      {"nesting ignored", "\"apps\"\n{\n\"path\" \"G:\\\\X\"\n}\n", {"G:\\X"}},
      {"Linux roots",
       "\t\t\"path\"\t\t\"/home/ana/.local/share/Steam\"\n",
       {"/home/ana/.local/share/Steam"}},
  };
  // Whole vectors are compared, so order and duplicates count as well as the texts.
  for (const auto& c : cases) EXPECT_EQ(parse_library_roots(c.manifest), c.roots) << c.name;
}

// find() skips a manifest that fails this check, and names_game_process treats such text as no
// match, so a wrong verdict here changes both.
TEST(LibraryManifest, Utf8Validity) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {"D:\\Jeux\\\xC3\xA9t\xC3\xA9", true},  // accented letters in UTF-8
      {"D:\\Jeux\\\xE9t\xE9", false},         // the same in a legacy code page
      {"\xC0\xAF", false},                    // overlong slash
      {"\xED\xA0\x80", false},                // surrogate
      {"\xF4\x90\x80\x80", false},            // above U+10FFFF
      {"\xF0\x9F\x8E\xAE", true},             // U+1F3AE
      {"\xE2\x82", false},                    // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Candidates, ManifestRootsFirstThenFixedRootsNotAlreadyListed) {
  const Roots fixed = windows_steam_layout().fixed_roots;
  // Pinned first because the expected lists below spell these roots out in this order. It stops
  // the test, as a changed layout would make those cases fail for another reason.
  ASSERT_EQ(fixed, (Roots{"C:\\Program Files (x86)\\Steam", "C:\\Program Files\\Steam", "D:\\Steam",
                          "D:\\SteamLibrary", "E:\\Steam", "E:\\SteamLibrary"}));
  struct Case {
    const char* name;
    Roots manifest;
    Roots expected;
  };
  // Roots are compared as exact texts. The main root in a manifest removes its fixed twin, giving
  // 2 + 5 = 7 entries, while "D:\SteamLibrary\" or "d:\steam" removes nothing and gives 1 + 6 = 7.
  // Such a near-duplicate costs one more probe but loses no place. Duplicates inside the manifest
  // are not merged either: 2 + 6 = 8.
  const Case cases[] = {
      {"no manifest", {}, fixed},
      {"main root listed first",
       {"C:\\Program Files (x86)\\Steam", "D:\\Games\\Steam"},
       {"C:\\Program Files (x86)\\Steam", "D:\\Games\\Steam", "C:\\Program Files\\Steam",
        "D:\\Steam", "D:\\SteamLibrary", "E:\\Steam", "E:\\SteamLibrary"}},
      {"trailing backslash is another text",
       {"D:\\SteamLibrary\\"},
       {"D:\\SteamLibrary\\", "C:\\Program Files (x86)\\Steam", "C:\\Program Files\\Steam",
        "D:\\Steam", "D:\\SteamLibrary", "E:\\Steam", "E:\\SteamLibrary"}},
      {"letter case matters",
       {"d:\\steam"},
       {"d:\\steam", "C:\\Program Files (x86)\\Steam", "C:\\Program Files\\Steam", "D:\\Steam",
        "D:\\SteamLibrary", "E:\\Steam", "E:\\SteamLibrary"}},
      {"manifest duplicates stay",
       {"F:\\L", "F:\\L"},
       {"F:\\L", "F:\\L", "C:\\Program Files (x86)\\Steam", "C:\\Program Files\\Steam", "D:\\Steam",
        "D:\\SteamLibrary", "E:\\Steam", "E:\\SteamLibrary"}},
  };
  for (const auto& c : cases) EXPECT_EQ(candidate_roots(c.manifest, fixed), c.expected) << c.name;
}

TEST(Paths, JoinAndParentFollowThePlatformSeparators) {
  struct Case {
    PathStyle style;
    const char* left;
    const char* right;
    const char* joined;
  };
  // On Windows a final "/" already counts as a separator, so "D:/Games/" gets no backslash. In the
  // Posix style a backslash is an ordinary character, so "C:\x\" still gets a "/" after it.
  const Case cases[] = {
      {PathStyle::Windows, "D:\\Steam", "steamapps", "D:\\Steam\\steamapps"},
      {PathStyle::Windows, "D:\\SteamLibrary\\", "steamapps", "D:\\SteamLibrary\\steamapps"},
      {PathStyle::Windows, "D:/Games/", "NanosWorld.exe", "D:/Games/NanosWorld.exe"},
      {PathStyle::Windows, "", "NanosWorld.exe", "NanosWorld.exe"},
      {PathStyle::Windows, "relative", "NanosWorld.exe", "relative\\NanosWorld.exe"},
      {PathStyle::Posix, "/games", "NanosWorld.exe", "/games/NanosWorld.exe"},
      {PathStyle::Posix, "/games/", "NanosWorld.exe", "/games/NanosWorld.exe"},
      {PathStyle::Posix, "C:\\x\\", "NanosWorld.exe", "C:\\x\\/NanosWorld.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_path(c.style, c.left, c.right), c.joined) << c.left;
  EXPECT_EQ(game_folder_of(PathStyle::Windows, "D:\\Games\\Steam"),
            "D:\\Games\\Steam\\steamapps\\common\\nanos-world");

  struct Parent {
    PathStyle style;
    const char* path;
    std::optional<std::string> parent;
  };
  // The root keeps its separator because "C:" alone would mean the current folder of that drive,
  // and "/" would become empty. A bare file name has no parent, and the Start-menu step then
  // stops.
  const Parent parents[] = {
      {PathStyle::Windows, "C:\\Users\\ana\\Tarnwick\\Tarnwick.exe", "C:\\Users\\ana\\Tarnwick"},
      {PathStyle::Windows, "C:\\Tarnwick.exe", "C:\\"},
      {PathStyle::Windows, "Tarnwick.exe", std::nullopt},
      {PathStyle::Posix, "/opt/tarnwick/tarnwick", "/opt/tarnwick"},
      {PathStyle::Posix, "/tarnwick", "/"},
  };
  for (const auto& p : parents) EXPECT_EQ(parent_folder(p.style, p.path), p.parent) << p.path;
}

// Linux's rule, for the process names and command lines of /proc; Windows's, for image names.
TEST(ProcessNames, NameTheGameWhenTheirTextHoldsItsName) {
  struct Case {
    std::string text;
    bool running;
  };
  // This rule looks for the name anywhere, so the line feed that ends /proc's comm and the
  // arguments around the name do no harm. Bad bytes after a complete name still make the whole
  // text fail, since validity is checked first.
  const Case cases[] = {
      {"NanosWorld.exe\n", true},
      {"wine Z:\\games\\NANOSWORLD.EXE +connect h:7777 ", true},
      {"nanosworld.exe", true},
      {"/usr/bin/wineserver ", false},
      {"C:\\Jeux\\\xC3\xA9t\xC3\xA9\\NanosWorld.exe", true},
      {"", false},
      {"NanosWorld.exe \xFF\xFE", false},  // not UTF-8: nothing is trusted
      {"NanosWorld.ex", false},
  };
  for (const auto& c : cases) EXPECT_EQ(names_game_process(c.text), c.running) << c.text;

  // Here the length must match too, so one trailing space or one leading letter is enough to fail.
  // Only A to Z are folded, by adding 32: 'N' is 78 and becomes 110, 'n'.
  const std::pair<const char*, bool> images[] = {
      {"NanosWorld.exe", true},
      {"NANOSWORLD.EXE", true},
      {"nanosWorld.Exe", true},
      {"NanosWorld.ex", false},
      {"NanosWorld.exe ", false},
      {"xNanosWorld.exe", false},
      {"", false},
  };
  for (const auto& [image, game] : images) EXPECT_EQ(is_game_image(image), game) << image;
}

TEST(Shortcut, ScriptDoublesEverySingleQuote) {
  struct Case {
    const char* text;
    const char* literal;
  };
  // The result comes without surrounding quotes; shortcut_script adds those. PowerShell also takes
  // the typographic marks U+2018, U+2019 and U+201B as single quotes, so each is doubled as
  // itself, not turned into an ASCII quote. The literals are split before "Brien" because B is a
  // hexadecimal digit and would be read as part of the \x99 escape.
  const Case cases[] = {
      {"C:\\Users\\ana\\x.exe", "C:\\Users\\ana\\x.exe"},
      {"C:\\Users\\O'Brien\\x.exe", "C:\\Users\\O''Brien\\x.exe"},
      {"''", "''''"},
      {"C:\\Users\\O\xE2\x80\x99"
       "Brien",
       "C:\\Users\\O\xE2\x80\x99\xE2\x80\x99"
       "Brien"},  // typographic apostrophe
      {"\xE2\x80\x98q\xE2\x80\x9B", "\xE2\x80\x98\xE2\x80\x98q\xE2\x80\x9B\xE2\x80\x9B"},
      {"\xE2\x80\x9C", "\xE2\x80\x9C"},  // a double quote is not a delimiter here
      {"$env:x `n", "$env:x `n"},        // nothing expands inside single quotes
  };
  for (const auto& c : cases) EXPECT_EQ(powershell_literal(c.text), c.literal) << c.text;

  // The quote in O'B has to be doubled at all four places where a path is inserted; a single one
  // left as it is would end its literal early and break the script.
  EXPECT_EQ(shortcut_script("C:\\Users\\O'B\\AppData\\Roaming\\Microsoft\\Windows\\Start "
                            "Menu\\Programs\\Tarnwick.lnk",
                            "C:\\Users\\O'B\\Tarnwick\\Tarnwick.exe", "C:\\Users\\O'B\\Tarnwick"),
            "$shell = New-Object -ComObject WScript.Shell; $shortcut = "
            "$shell.CreateShortcut('C:\\Users\\O''B\\AppData\\Roaming\\Microsoft\\Windows\\Start "
            "Menu\\Programs\\Tarnwick.lnk'); $shortcut.TargetPath = "
            "'C:\\Users\\O''B\\Tarnwick\\Tarnwick.exe'; "
            "$shortcut.WorkingDirectory = 'C:\\Users\\O''B\\Tarnwick'; $shortcut.IconLocation = "
            "'C:\\Users\\O''B\\Tarnwick\\Tarnwick.exe'; $shortcut.Description = 'Tarnwick'; "
            "$shortcut.Save()");
}

TEST(DesktopEntry, StartsTheLauncherWithTheLinkAndClaimsBothSchemes) {
  // The complete text is compared, so key order and the final line feed are fixed too. In Exec, %u
  // is where the desktop puts the link being opened, and the MimeType line names the schemes that
  // lead here.
  EXPECT_EQ(
      desktop_entry("/opt/tarnwick/tarnwick", "/opt/tarnwick"),
      "[Desktop Entry]\nType=Application\nName=Tarnwick\nComment=Play on the Tarnwick role-play "
      "servers\n"
      "Comment[fr]=Jouer sur les serveurs de jeu de rôle Tarnwick\nIcon=com.ostrelyn.launcher\n"
      "Exec=\"/opt/tarnwick/tarnwick\" %u\nPath=/opt/tarnwick\nTerminal=false\n"
      "StartupWMClass=com.ostrelyn.launcher\nCategories=Game;\n"
      "MimeType=x-scheme-handler/tarnwick;x-scheme-handler/tarnwick-rp;\n");

  struct Case {
    const char* executable;
    const char* exec_line;
  };
  // A percent sign is doubled because it starts a field code in Exec. The other special characters
  // are escaped twice, once for the quoted argument and once for the entry's string value: a
  // quote, dollar or backtick gets two backslashes in front, and one backslash becomes four.
  const Case cases[] = {
      {"/home/ana/my games/tarnwick", "Exec=\"/home/ana/my games/tarnwick\" %u"},
      {"/x/100%/t", "Exec=\"/x/100%%/t\" %u"},
      {"/x/a\"b$c`d\\e", "Exec=\"/x/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e\" %u"},
  };
  for (const auto& c : cases) {
    const auto entry = desktop_entry(c.executable, "/x");
    ASSERT_TRUE(entry) << c.executable;
    // The added line feed makes the match reach the end of the line, so nothing may follow %u.
    EXPECT_NE(entry->find(std::string(c.exec_line) + "\n"), std::string::npos) << *entry;
  }
  // A line feed in the path would end the Exec line and begin another key, so no entry is
  // produced, and make_desktop_entry then writes no file.
  EXPECT_EQ(desktop_entry("/x/a\nExec=evil", "/x"), std::nullopt);
}

}  // namespace
}  // namespace tarnwick::game
