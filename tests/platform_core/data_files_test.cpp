#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/data_files.h"

namespace fs = std::filesystem;

TEST(DataFiles, FoldersAreSearchedBesideTheProgramThenInstalledThenInTheSourceTree) {
  const std::vector<std::string> folders = qvx::DataFolders();
  ASSERT_EQ(folders.size(), 3u);  // a test program runs from the build tree
  const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(fs::path(folders[0]), exeDir / "");
  EXPECT_EQ(fs::path(folders[1]), (exeDir.parent_path() / "share" / "qvx20" / "").lexically_normal());
  EXPECT_TRUE(fs::exists(fs::path(folders[2]) / "tips.txt"));

  // The source tree's copy is found when the program's folder has none.
  EXPECT_EQ(fs::path(qvx::FindDataFile("tips.txt")), fs::path(folders[2]) / "tips.txt");
  EXPECT_EQ(qvx::FindDataFile("no-such-file.dat"), "");
  EXPECT_EQ(qvx::FindDataFile(""), "");

  // A copy beside the program wins; subfolders are allowed.
  const fs::path beside = exeDir / "data-probe" / "tips.txt";
  fs::create_directories(beside.parent_path());
  std::ofstream(beside) << "probe\n";
  EXPECT_EQ(fs::path(qvx::FindDataFile("data-probe/tips.txt")), beside);
  fs::remove_all(beside.parent_path());
}
