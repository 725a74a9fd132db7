// Application start-up: the C library's number handling keeps its decimal point when the
// environment names a locale with a decimal comma.
#include "platform/qt/window_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace win::backend {
namespace {

// An installed locale that writes numbers with a decimal comma; empty when there is none.
std::string CommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8",
                           "it_IT.UTF-8", "es_ES.UTF-8", "pt_BR.UTF-8", "ru_RU.UTF-8"}) {
    bool comma = std::setlocale(LC_NUMERIC, name) && *std::localeconv()->decimal_point == ',';
    std::setlocale(LC_NUMERIC, "C");
    if (comma) return name;
  }
  return {};
}

TEST(ApplicationStartTest, NumbersKeepTheDecimalPointUnderTheUsersLocale) {
  if (QApplication::instance()) GTEST_SKIP() << "needs a process without an application";
  std::string comma = CommaLocale();
  // Without a decimal-comma locale, C.UTF-8 still shows which categories follow the environment.
  std::string user = comma.empty() ? "C.UTF-8" : comma;
  setenv("LC_ALL", user.c_str(), 1);
  EnsureApplication();
  unsetenv("LC_ALL");

  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), user)
      << "the other categories follow the environment";
  EXPECT_DOUBLE_EQ(std::strtod("0.5", nullptr), 0.5);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%6.2f", 12.5);
  EXPECT_STREQ(buffer, " 12.50");
  if (comma.empty()) std::printf("no decimal-comma locale installed; checked with C.UTF-8\n");
}

}  // namespace
}  // namespace win::backend
