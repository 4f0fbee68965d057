// Every entry linked into the program decompresses to the bytes of the
// static export it was made from, and nothing of the export is missing.
#include <gtest/gtest.h>

#include "lib/assets.h"
#include "lib/gen/export_scan.h"

namespace tolvane {
namespace {

TEST(EmbeddedAssets, EveryEntryIsTheExportedFile) {
  const assets::Table& table = assets::embedded();
  auto files = gen::list_export(TOLVANE_WEB_OUT);
  ASSERT_EQ(table.entries.size(), files.size());
  size_t scripts = 0;
  for (const auto& f : files) {
    const assets::Entry* e = assets::find(table, f.path);
    ASSERT_NE(e, nullptr) << f.path;
    auto bytes = assets::decompress(table, *e);
    ASSERT_TRUE(bytes) << f.path;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), gen::read_all(f.source)) << f.path;
    if (f.path.ends_with(".js")) ++scripts;
  }
  EXPECT_EQ(table.script_hashes.size(), scripts);
  EXPECT_NE(assets::find(table, "/app.html"), nullptr);
  EXPECT_EQ(assets::page_hashes(table, "/app.html").size(),
            gen::inline_scripts(gen::read_all(std::string(TOLVANE_WEB_OUT) + "/app.html")).size());
}

}  // namespace
}  // namespace tolvane
