// The platform-free parts of pages' installed-app calls and the link line:
// registerProtocolHandler's checks, the kept handlers, the mail link without
// attachments and the handler's address; the badge from the API and from a
// title; the link's display, its host and shortening.

#include "../../../framework/src/core/extras/app_badge.hpp"
#include "../../../framework/src/core/extras/link_display.hpp"
#include "../../../framework/src/core/extras/protocol_handlers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace casement::detail;

// Must stay above rules, which is built from it: namespace-scope objects in one file are
// initialized in the order they are written.
const std::vector<std::string> mail_only = {"mailto"};
const HandlerRules rules{"https://velto.test", mail_only};

struct RegisterCase {
  const char* name;
  const char* scheme;
  const char* url;
  const char* document;
  const char* origin;
  // The kept template, or the DOMException's name.
  const char* outcome;
};

class RegisterHandler : public testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterHandler, TakesOrRefusesAsABrowserDoes) {
  const auto& c = GetParam();
  auto result = normalize_protocol_handler(c.scheme, c.url, c.document, c.origin, rules);
  // get_if gives null when the result holds a refusal, so the else branch can take the other
  // alternative without a check. A row doesn't say which branch it expects, but no template equals
  // an exception's name, so a wrong branch still fails the comparison.
  if (auto* taken = std::get_if<HandlerRegistration>(&result)) {
    EXPECT_EQ(taken->url_template, c.outcome);
    // The "MailTo" row passes only if the scheme is put in lower case before it is kept.
    EXPECT_EQ(taken->scheme, "mailto");
  } else {
    EXPECT_EQ(std::get<HandlerRefusal>(result).exception, c.outcome);
  }
}

// A template with no %s or one that can't be parsed gives "SyntaxError"; a wrong scheme or origin
// gives "SecurityError". A relative template is resolved against the document: "compose?to=%s" on
// /en/account/settings replaces the last segment and becomes /en/account/compose?to=%s. The origin
// comparison is exact, so a subdomain or plain http of the same host counts as another origin.
INSTANTIATE_TEST_SUITE_P(
    Table, RegisterHandler,
    testing::Values(
        RegisterCase{"absolute", "mailto", "https://velto.test/en/account/compose?to=%s", "https://velto.test/en/account/",
                     "https://velto.test", "https://velto.test/en/account/compose?to=%s"},
        RegisterCase{"relative_to_the_document", "MailTo", "compose?to=%s", "https://velto.test/en/account/settings",
                     "https://velto.test", "https://velto.test/en/account/compose?to=%s"},
        RegisterCase{"no_placeholder", "mailto", "https://velto.test/compose", "https://velto.test/",
                     "https://velto.test", "SyntaxError"},
        RegisterCase{"another_host", "mailto", "https://other.test/c?%s", "https://velto.test/", "https://velto.test",
                     "SecurityError"},
        RegisterCase{"a_subdomain_is_another_origin", "mailto", "https://mail.velto.test/c?%s", "https://velto.test/",
                     "https://velto.test", "SecurityError"},
        RegisterCase{"plain_http_of_the_host", "mailto", "http://velto.test/c?%s", "https://velto.test/",
                     "https://velto.test", "SecurityError"},
        RegisterCase{"javascript_template", "mailto", "javascript:alert('%s')", "https://velto.test/",
                     "https://velto.test", "SecurityError"},
        RegisterCase{"frame_of_another_site", "mailto", "https://other.test/c?%s", "https://other.test/frame",
                     "https://other.test", "SecurityError"},
        RegisterCase{"sandboxed_document", "mailto", "https://velto.test/c?%s", "https://velto.test/frame", "null",
                     "SecurityError"},
        RegisterCase{"scheme_not_handled", "tel", "https://velto.test/c?%s", "https://velto.test/",
                     "https://velto.test", "SecurityError"},
        RegisterCase{"unparsable", "mailto", "https://[bad/%s", "https://velto.test/", "https://velto.test",
                     "SyntaxError"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(KeptHandlers, RegisterAgainReplacesAndOtherKeysStay) {
  // The settings text belongs to other features too, so it starts with an unrelated key that each
  // rewrite has to carry over.
  std::string settings = R"({"windows": {"main": {"zoom": 1.25}}})";
  settings = with_protocol_handler(settings, "mailto", "https://velto.test/a?%s");
  settings = with_protocol_handler(settings, "mailto", "https://velto.test/b?%s");
  EXPECT_EQ(read_protocol_handler(settings, "mailto"), "https://velto.test/b?%s");
  // This is a search in the text, not in parsed JSON: the rewritten settings must keep a space
  // after the colon for it to succeed.
  EXPECT_NE(settings.find("\"zoom\": 1.25"), std::string::npos);
  // Passing nullopt in place of a template removes the scheme's entry, so reading it back finds
  // nothing.
  settings = with_protocol_handler(settings, "mailto", std::nullopt);
  EXPECT_EQ(read_protocol_handler(settings, "mailto"), std::nullopt);
}

TEST(KeptHandlers, ADamagedOrEditedEntryIsNotUsed) {
  // Reading checks the stored text again and doesn't rely on registration having checked it. The
  // inputs fail at successive depths: no JSON, an array where an object is needed, a number where
  // a string is needed, a template that isn't a web address, and one without %s. Each must give
  // nullopt and not throw.
  for (const char* text : {"not json", R"({"protocol-handlers": []})", R"({"protocol-handlers": {"mailto": 3}})",
                           R"({"protocol-handlers": {"mailto": "file:///etc/%s"}})",
                           R"({"protocol-handlers": {"mailto": "https://velto.test/no-placeholder"}})"}) {
    EXPECT_EQ(read_protocol_handler(text, "mailto"), std::nullopt) << text;
  }
}

struct MailLinkCase {
  const char* name;
  const char* link;
  const char* kept;
};

class MailLink : public testing::TestWithParam<MailLinkCase> {};

TEST_P(MailLink, NeverCarriesAFile) { EXPECT_EQ(without_attachments(GetParam().link), GetParam().kept); }

// A parameter is judged by its name, percent-decoded and without regard to case: %61 is "a", so
// "%61ttach" is dropped as "attach" is. The name ends at the first "=", which is why
// "body=attach=me" stays. What remains is joined again with its original encoding; dropping the
// first parameter moves "?" to the next one, and dropping them all removes the "?" as well.
INSTANTIATE_TEST_SUITE_P(
    Table, MailLink,
    testing::Values(MailLinkCase{"plain", "mailto:a@b.test?subject=Hi%20there&body=x",
                                 "mailto:a@b.test?subject=Hi%20there&body=x"},
                    MailLinkCase{"attach", "mailto:a@b.test?attach=/etc/passwd&subject=x", "mailto:a@b.test?subject=x"},
                    MailLinkCase{"attachment_last", "mailto:a@b.test?subject=x&Attachment=file:///home/u/.ssh/id_rsa",
                                 "mailto:a@b.test?subject=x"},
                    MailLinkCase{"encoded_name", "mailto:a@b.test?%61ttach=x&body=y", "mailto:a@b.test?body=y"},
                    MailLinkCase{"only_attachments", "mailto:?attachments=a&ATTACH=b", "mailto:"},
                    MailLinkCase{"a_body_that_mentions_attach_stays", "mailto:a@b.test?body=attach=me",
                                 "mailto:a@b.test?body=attach=me"},
                    MailLinkCase{"not_a_mail_link", "https://x.test/?attach=1", "https://x.test/?attach=1"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(HandlerTarget, TheWholeLinkEncodedInPlaceOfTheFirstPlaceholder) {
  // The link's own percent signs are encoded too, so "%20" becomes "%2520" and a single decoding
  // by the receiving page gives back the link exactly. Only the first %s is filled; the second
  // stays as text.
  EXPECT_EQ(handler_target("https://velto.test/c?to=%s&again=%s", "mailto:a@b.test?subject=Hi%20there&body=x"),
            "https://velto.test/c?to=mailto%3Aa%40b.test%3Fsubject%3DHi%2520there%26body%3Dx&again=%s");
}

// The count is optional because "no count" and zero are different answers: "(0) Inbox" gives 0,
// "Inbox" gives nullopt.
struct TitleCase {
  const char* name;
  const char* title;
  std::optional<std::uint64_t> count;
};

class TitleCount : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleCount, ReadsALeadingCount) { EXPECT_EQ(count_in_title(GetParam().title), GetParam().count); }

// A count is digits alone between parentheses at the very start, followed by a space or the end of
// the title. "(5)Inbox" therefore has none, and neither does "(-5) Inbox". The long row of nines
// exceeds the largest 64-bit value, 18446744073709551615, and must give nullopt, not a wrapped or
// clamped number.
INSTANTIATE_TEST_SUITE_P(Table, TitleCount,
                         testing::Values(TitleCase{"inbox", "(5) Inbox", 5}, TitleCase{"alone", "(12)", 12},
                                         TitleCase{"zero", "(0) Inbox", 0}, TitleCase{"none", "Inbox", std::nullopt},
                                         TitleCase{"not_leading", "Inbox (5)", std::nullopt},
                                         TitleCase{"a_word", "(draft) Inbox", std::nullopt},
                                         TitleCase{"glued", "(5)Inbox", std::nullopt},
                                         TitleCase{"empty_parentheses", "() Inbox", std::nullopt},
                                         TitleCase{"negative", "(-5) Inbox", std::nullopt},
                                         TitleCase{"too_long_a_number", "(99999999999999999999999) x", std::nullopt},
                                         TitleCase{"unclosed", "(5 Inbox", std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Badge, TitleAndTooltipShowACountOnly) {
  EXPECT_EQ(badged_title("Velto Desktop", badge_of(3)), "Velto Desktop (3)");
  EXPECT_EQ(badged_title("Velto Desktop", badge_of(0)), "Velto Desktop");
  EXPECT_EQ(badged_title("Velto Desktop", badge_of(std::nullopt)), "Velto Desktop");  // a mark without a number
  EXPECT_EQ(badged_title("Velto Desktop", AppBadge{}), "Velto Desktop");
  // Zero clears the badge, while a missing number still shows one as a bare mark. The title looks
  // the same in both cases, so shown is what tells them apart.
  EXPECT_FALSE(badge_of(0).shown);
  EXPECT_TRUE(badge_of(std::nullopt).shown);
  EXPECT_EQ(badge_line(badge_of(3)), "3 unread");
  // The bare mark has no number to report, so its line is empty even though the badge is shown.
  EXPECT_EQ(badge_line(badge_of(std::nullopt)), "");
}

// The expected display holds the text before the host, the host, the text after it, and whether
// the label names a different host. In each row the three texts joined give the href again, so
// nothing of the address is hidden.
struct DisplayCase {
  const char* name;
  const char* href;
  const char* label;
  LinkDisplay display;
};

class DescribeLink : public testing::TestWithParam<DisplayCase> {};

TEST_P(DescribeLink, SetsTheHostApartAndSeesALookAlike) {
  EXPECT_EQ(describe_link(GetParam().href, GetParam().label), GetParam().display);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DescribeLink,
    testing::Values(
        DisplayCase{"plain", "https://velto.test/en/x?y=1", "Read more", {"https://", "velto.test", "/en/x?y=1", false}},
        DisplayCase{"text_names_the_same_host", "https://www.bank.test/login", "bank.test",
                    {"https://", "www.bank.test", "/login", false}},
        DisplayCase{"text_names_another_host", "https://evil.test/login", "https://bank.test/login",
                    {"https://", "evil.test", "/login", true}},
        DisplayCase{"bare_domain_text", "https://evil.test/", "www.bank.test", {"https://", "evil.test", "/", true}},
        DisplayCase{"user_name_that_looks_like_a_host", "https://bank.test@evil.test/", "click",
                    {"https://bank.test@", "evil.test", "/", false}},
        DisplayCase{"user_name_holding_the_host", "https://evil.test.x@evil.test/a", "x",
                    {"https://evil.test.x@", "evil.test", "/a", false}},
        DisplayCase{"sentence_is_no_address", "https://evil.test/", "Visit bank.test today",
                    {"https://", "evil.test", "/", false}},
        DisplayCase{"port_after_the_host", "https://velto.test:8443/a", "", {"https://", "velto.test", ":8443/a", false}},
        DisplayCase{"no_host", "mailto:a@b.test", "a@b.test", {"", "", "mailto:a@b.test", false}},
        DisplayCase{"international_host_as_punycode", "https://xn--bnk-qla.test/", "bänk.test",
                    {"https://", "xn--bnk-qla.test", "/", false}}),
    [](const auto& row) { return std::string(row.param.name); });

// An unclosed "[" makes the address unparsable, which gives nullopt and not an empty display.
TEST(DescribeLink, NotAUrlShowsNothing) { EXPECT_EQ(describe_link("https://[oops", ""), std::nullopt); }

struct FitCase {
  const char* name;
  LinkDisplay display;
  std::size_t width;
  LinkDisplay fitted;
};

class FitLink : public testing::TestWithParam<FitCase> {};

TEST_P(FitLink, CutsInTheMiddleNeverTheHost) { EXPECT_EQ(fit_link(GetParam().display, GetParam().width), GetParam().fitted); }

// The path gives way first, then the scheme, and the host never. At width 20 the path gets 20 - 8
// - 6 = 6 characters, "/01…ef", with the ellipsis counted as one although it is three bytes in
// UTF-8. At width 9 only 3 are left beside the host: "h…" and "…". A 24-character host in a width
// of 10 is still shown whole, the other texts become empty, and the look-alike flag is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, FitLink,
    testing::Values(FitCase{"fits", {"https://", "a.test", "/b", false}, 16, {"https://", "a.test", "/b", false}},
                    FitCase{"path_cut_in_the_middle",
                            {"https://", "a.test", "/0123456789abcdef", false},
                            20,
                            {"https://", "a.test", "/01…ef", false}},
                    FitCase{"scheme_cut_after_the_path",
                            {"https://", "a.test", "/0123456789", false},
                            9,
                            {"h…", "a.test", "…", false}},
                    FitCase{"host_wider_than_the_room",
                            {"https://", "very-long-host-name.test", "/x", true},
                            10,
                            {"", "very-long-host-name.test", "", true}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
