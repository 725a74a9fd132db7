// The mapped view: copies within it, refusals outside it, and a file cut short under it.
#include "tables/mapped_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tables/testing/temp_dir.h"

namespace rostelle {
namespace {

TEST(MappedViewTest, CopiesWhatTheFileHoldsAndRefusesWhatItNoLongerHas) {
  testing::TempDir dir;
  const std::string path = dir.File("f.dbf");
  const std::string bytes(3 * 4096, 'x');
  testing::WriteFile(path, bytes);
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  MappedView view;
  ASSERT_TRUE(view.Map(fd, bytes.size()));
  char out[16];
  EXPECT_TRUE(view.Copy(2 * 4096 + 5, sizeof out, out));
  EXPECT_EQ(std::string(out, sizeof out), std::string(16, 'x'));
  EXPECT_FALSE(view.Copy(bytes.size() - 4, 8, out)) << "past the end of the view";
  // Another program cuts the file short: the pages past its end are gone.
  ASSERT_EQ(::ftruncate(fd, 4096), 0);
  EXPECT_FALSE(view.Copy(2 * 4096 + 5, sizeof out, out)) << "a page the file no longer has";
  EXPECT_TRUE(view.Copy(10, sizeof out, out)) << "the pages it still has";
  view.Unmap();
  EXPECT_FALSE(view.Copy(10, sizeof out, out));
  ::close(fd);
}

}  // namespace
}  // namespace rostelle
