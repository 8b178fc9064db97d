/*
 * Tests the register that links a page's announcement of a download to the download that then
 * starts. keep takes in a digest if the announcing origin belongs to the service's hosts, and take
 * answers whether a started download matches a kept digest, using that announcement up. Both get
 * the time as an argument, so expiry is tested without waiting.
 */
#include "../../../framework/src/core/extras/download_intents.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace casement::detail {
namespace {

// The wildcard stands for subdomains, so the bare host has its own entry.
const std::vector<std::string> hosts = {"velto.test", "*.velto.test"};
constexpr std::int64_t start_ms = 1'000'000;

// kept and saved are separate because an announcement can be accepted and still save nothing, when
// it expires or the digest differs.
struct IntentCase {
  const char* name;
  const char* origin;        // of the document that announced
  const char* announced;     // the digest announced
  const char* downloaded;    // the digest of the download that started
  std::int64_t after_ms;     // from the announcement to the download
  bool kept;
  bool saved;
};

class DownloadIntentTable : public testing::TestWithParam<IntentCase> {};

TEST_P(DownloadIntentTable, SavesOnlyWhatTheServicePageAnnounced) {
  const auto& row = GetParam();
  DownloadIntents intents;
  // Even a refused announcement is followed by take, which shows that the refusal left nothing
  // behind to match.
  EXPECT_EQ(row.kept, intents.keep(row.origin, hosts, row.announced, start_ms));
  EXPECT_EQ(row.saved, intents.take(row.downloaded, start_ms + row.after_ms));
}

constexpr std::int64_t lifetime = DownloadIntents::lifetime_ms;

// The lifetime's end is exclusive: lifetime - 1 ms still saves, lifetime does not. An origin with
// a user part is refused although its host is velto.test, and an empty digest is refused although
// both sides are equal.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadIntentTable,
    testing::Values(IntentCase{"kept", "https://velto.test", "A", "A", 10, true, true},
                    IntentCase{"subdomain_with_port", "https://mail.velto.test:8443", "A", "A", 10, true, true},
                    IntentCase{"just_before_expiry", "https://velto.test", "A", "A", lifetime - 1, true, true},
                    IntentCase{"expired", "https://velto.test", "A", "A", lifetime, true, false},
                    IntentCase{"mismatched", "https://velto.test", "A", "B", 10, true, false},
                    IntentCase{"other_origin", "https://evil.test", "A", "A", 10, false, false},
                    IntentCase{"lookalike_origin", "https://velto.test.evil.test", "A", "A", 10, false, false},
                    IntentCase{"opaque_origin", "null", "A", "A", 10, false, false},
                    IntentCase{"origin_with_user", "https://evil.test@velto.test", "A", "A", 10, false, false},
                    IntentCase{"file_origin", "file://", "A", "A", 10, false, false},
                    IntentCase{"empty_digest", "https://velto.test", "", "", 10, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DownloadIntents, AnAnnouncementSavesOneDownloadOnly) {
  DownloadIntents intents;
  ASSERT_TRUE(intents.keep("https://velto.test", hosts, "A", start_ms));
  EXPECT_TRUE(intents.take("A", start_ms + 1));
  EXPECT_FALSE(intents.take("A", start_ms + 2));
  // Two clicks on the same link: two downloads.
  intents.keep("https://velto.test", hosts, "A", start_ms);
  // Equal digests are counted, not merged: two announcements allow two takes, and the third fails.
  intents.keep("https://velto.test", hosts, "A", start_ms);
  EXPECT_TRUE(intents.take("A", start_ms + 1));
  EXPECT_TRUE(intents.take("A", start_ms + 1));
  EXPECT_FALSE(intents.take("A", start_ms + 1));
}

TEST(DownloadIntents, KeepsOnlyTheNewestAnnouncements) {
  DownloadIntents intents;
  // The bound is inclusive, so one announcement more than most_kept goes in. That pushes out the
  // oldest, "0", while "1" and the newest remain.
  for (std::size_t i = 0; i <= DownloadIntents::most_kept; ++i) {
    intents.keep("https://velto.test", hosts, std::to_string(i), start_ms);
  }
  EXPECT_FALSE(intents.take("0", start_ms + 1));
  EXPECT_TRUE(intents.take("1", start_ms + 1));
  EXPECT_TRUE(intents.take(std::to_string(DownloadIntents::most_kept), start_ms + 1));
}

}  // namespace
}  // namespace casement::detail
