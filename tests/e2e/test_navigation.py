#!/usr/bin/python3
"""The main window's navigations: service application pages stay, other service pages go to the
sign-in page, everything else is handed to the system and never requested from inside the window."""

import json
import os
import shutil
import signal

from bed import testcase
from bed.testcase import BedTestCase, is_load

APP = '<script src="/static/app.js"></script>'


def after_load(script):
    """A page that runs `script` a moment after it has reported its load."""
    return APP + "<script>addEventListener('load', function () { setTimeout(function () {" + \
        script + "}, 300); });</script>"


def to_host(host):
    return lambda r: (r.get("host") or "").split(":")[0] == host


def opened(url):
    return lambda r: r.get("url") == url


class Navigation(BedTestCase):
    def test_script_navigations_off_the_service_are_opened_outside_and_never_requested(self):
        targets = ["https://other.test/x?y=1#z", "mailto:someone@other.test", "tel:+4912345"]
        steps = "".join(f"setTimeout(function () {{ location.href = {t!r}; }}, {400 * i});"
                        for i, t in enumerate(targets))
        bed = self.start_bed(pages={"en/login": after_load(steps)})
        for target in targets:
            bed.record("opened").wait_for(opened(target), what=f"{target} opened outside")
        bed.driver.assert_shell_alive()
        self.assertEqual(0, bed.requests.count(to_host("other.test")))
        self.assertEqual(1, bed.reports.count(is_load("/en/login")), "the page was never replaced")


    def test_an_off_host_link_click_is_opened_outside_and_the_window_stays(self):
        bed = self.start_bed(pages={"en/login": APP + '<a id="out" href="https://other.test/clicked">out</a>'})
        page = bed.reports.wait_for(is_load("/en/login"))
        bed.driver.click_element("out", page)
        bed.record("opened").wait_for(opened("https://other.test/clicked"))
        self.assertEqual(0, bed.requests.count(to_host("other.test")))
        self.assertEqual(1, bed.reports.count(is_load("/en/login")))
        bed.driver.assert_shell_alive()

    def test_a_service_page_outside_the_app_ends_on_the_sign_in_page_of_its_locale(self):
        bed = self.start_bed(pages={"en/login": after_load("location.href = '/fr/pricing';")})
        bed.reports.wait_for(is_load("/fr/login"), what="the French sign-in page")
        self.assertEqual(0, bed.reports.count(is_load("/fr/pricing")), "the pricing page never showed")
        self.assertEqual(0, bed.record("opened").count())

    def test_an_open_external_navigation_hands_its_decoded_target_to_the_system(self):
        target = "https://other.test/a?b=1 2"
        bed = self.start_bed(pages={"en/login": after_load(
            "location.href = '/de/__desktop__/open-external?url=' + encodeURIComponent("
            f"{target!r}) + '&url=second';")})
        bed.record("opened").wait_for(opened(target))
        self.assertEqual(1, bed.reports.count(is_load("/en/login")))
        self.assertEqual(0, bed.requests.count(to_host("other.test")))

    def test_an_app_path_on_a_subdomain_stays_in_the_window(self):
        bed = self.start_bed(pages={"en/login": after_load("location.href = 'https://mail.velto.test/en/account/';")})
        bed.reports.wait_for(lambda r: is_load("/en/account/")(r) and r.get("host") == "mail.velto.test",
                             what="the inbox on mail.velto.test")
        self.assertEqual(0, bed.record("opened").count())

    def test_a_service_redirect_to_another_host_is_never_requested_in_the_window(self):
        target = "https://other.test/oauth/authorize?state=1"
        bed = self.start_bed(pages={"en/login": after_load(
            f"location.href = '/__redirect?to=' + encodeURIComponent({target!r});")})
        bed.record("opened").wait_for(opened(target))
        self.assertEqual(0, bed.requests.count(to_host("other.test")), "the provider was never asked")
        self.assertEqual(1, bed.reports.count(is_load("/en/login")))

    def test_frames_of_any_host_load_and_navigate_in_place(self):
        bed = self.start_bed(pages={
            "en/login": APP + '<iframe src="https://other.test/frame-one"></iframe>'
                              '<iframe src="/en/pricing-frame"></iframe>',
            "frame-one": after_load("location.href = '/frame-two';"),
            "frame-two": APP,
            "en/pricing-frame": after_load("location.href = 'https://velto.test/fr/pricing';"),
        })
        for path, host in (("/frame-one", "other.test"), ("/frame-two", "other.test"), ("/fr/pricing", "velto.test")):
            bed.reports.wait_for(lambda r: is_load(path)(r) and r.get("host") == host,
                                 what=f"{path} loaded in a frame from {host}")
        self.assertEqual(0, bed.record("opened").count(), "nothing was opened outside")
        self.assertEqual(0, bed.reports.count(is_load("/fr/login")), "no frame sent the window to sign in")
        self.assertEqual(1, bed.reports.count(is_load("/en/login")))

    def test_new_window_requests_never_load_another_site_inside_the_window(self):
        bed = self.start_bed(pages={"en/login": APP +
                                    '<a id="blank" target="_blank" href="https://other.test/blank">blank</a>'
                                    '<button id="popup" onclick="window.open(\'https://other.test/opened\')">'
                                    'popup</button>'})
        page = bed.reports.wait_for(is_load("/en/login"))
        bed.driver.click_element("popup", page)
        bed.record("opened").wait_for(opened("https://other.test/opened"))
        bed.driver.click_element("blank", page)
        bed.record("opened").wait_for(opened("https://other.test/blank"))
        self.assertEqual(0, bed.requests.count(to_host("other.test")))
        self.assertEqual(1, bed.reports.count(is_load("/en/login")))

    def test_the_local_origin_never_loads_in_the_window(self):
        # The system has no handler for the scheme: nothing opens, and the page stays to say so.
        bed = self.start_bed(pages={"en/login": after_load(
            "location.href = 'casement://localhost/';"
            "setTimeout(function () { bedReport({kind: 'still-here'}); }, 1500);")})
        bed.reports.wait_for(lambda r: (r.get("data") or {}).get("kind") == "still-here" if
                             isinstance(r.get("data"), dict) else False, what="the page still in the window")
        self.assertEqual(1, bed.reports.count(is_load("/en/login")))
        bed.driver.assert_shell_alive()


    def test_pages_open_urls_through_the_opener_only_within_its_scope(self):
        calls = [["https://other.test/by-page"], ["mailto:a@other.test"], ["file:///etc/passwd"],
                 ["javascript:alert(1)"], [None]]
        bed = self.start_bed(pages={"en/login": APP + """<script>
          addEventListener('load', function () {
            var calls = %s;
            Promise.all(calls.map(function (c) {
              return window.__CASEMENT__.core.invoke('plugin:opener|open_url', c[0] === null ? {} : {url: c[0]})
                .then(function () { return 'ok'; }, function (e) { return String(e); });
            })).then(function (answers) { bedReport({kind: 'opener', answers: answers}); });
          });
        </script>""" % json.dumps(calls)})
        report = bed.reports.wait_for(lambda r: isinstance(r.get("data"), dict) and r["data"].get("kind") == "opener",
                                      what="the page's answers")["data"]
        self.assertEqual(["ok", "ok", "Not allowed to open url file:///etc/passwd",
                          "Not allowed to open url javascript:alert(1)",
                          "invalid args `url` for command `open_url`: command open_url missing required key url"],
                         report["answers"])
        bed.record("opened").wait_for(opened("https://other.test/by-page"))
        bed.record("opened").wait_for(opened("mailto:a@other.test"))

    def test_a_control_click_on_a_link_opens_it_outside(self):
        bed = self.start_bed(pages={"en/login": APP + '<a id="link" href="https://velto.test/en/account/">inbox</a>'})
        page = bed.reports.wait_for(is_load("/en/login"))
        bed.driver.click_element("link", page, modifiers=("ctrl",))
        bed.record("opened").wait_for(opened("https://velto.test/en/account/"))
        self.assertEqual(0, bed.reports.count(is_load("/en/account/")), "the window stayed where it was")

    def test_a_form_sent_to_another_site_is_opened_outside_and_never_sent(self):
        bed = self.start_bed(pages={"en/login": after_load(
            "var f = document.createElement('form'); f.method = 'post'; f.action = 'https://other.test/submit';"
            "document.body.appendChild(f); f.submit();")})
        bed.record("opened").wait_for(opened("https://other.test/submit"))
        self.assertEqual(0, bed.requests.count(to_host("other.test")))
        self.assertEqual(1, bed.reports.count(is_load("/en/login")))


    def test_a_service_page_reloads_and_history_goes_back_in_the_window(self):
        bed = self.start_bed(pages={
            "en/login": after_load("if (!sessionStorage.getItem('reloaded')) {"
                                   " sessionStorage.setItem('reloaded', '1'); location.reload(); }"
                                   " else if (!sessionStorage.getItem('went')) {"
                                   " sessionStorage.setItem('went', '1'); location.href = '/en/account/x'; }")
                        + "<script>addEventListener('pageshow', function (e) {"
                          " if (e.persisted) bedReport({kind: 'back'}); });</script>",
            "en/account/x": after_load("history.back();"),
        })
        bed.reports.wait_for(is_load("/en/account/x"), what="the app page after the reload")
        self.assertEqual(2, bed.reports.count(is_load("/en/login")), "the start page, then its reload")
        bed.reports.wait_for(lambda r: isinstance(r.get("data"), dict) and r["data"].get("kind") == "back"
                             or (is_load("/en/login")(r) and r["data"].get("count") == 3),
                             what="the start page again after going back")
        self.assertEqual(0, bed.record("opened").count())


    def test_later_starts_stop_off_host_navigations_with_the_kept_filter_or_one_made_again(self):
        target = "https://other.test/x"
        bed = self.start_bed(pages={"en/login": after_load(f"location.href = {target!r};")})
        opened_outside = bed.record("opened")
        opened_outside.wait_for(opened(target))
        folder = os.path.join(bed.env["XDG_CACHE_HOME"], "com.velto.desktop", "navigation-filter")
        # The compiled list, and beside it the rules it was made from.
        [kept] = [name for name in os.listdir(folder) if name.startswith("ContentRuleList-")]
        rules = [name for name in os.listdir(folder) if name.endswith(".rules")]
        self.assertEqual([kept.removeprefix("ContentRuleList-") + ".rules"], rules)
        kept = os.path.join(folder, kept)
        stale = os.path.join(folder, "ContentRuleList-top-frame-navigation-0000000000000000")

        for damage in ("none", "damaged", "made from other rules", "none"):
            bed.driver.send_signal(signal.SIGTERM, bed.shells[-1])
            self.assertEqual(0, bed.shells[-1].wait_exit())
            if damage == "damaged":
                shutil.copyfile(kept, stale)
                with open(kept, "r+b") as f:
                    f.write(b"\0" * 64)
            if damage == "made from other rules":  # same file name, other rules: compiled again
                with open(os.path.join(folder, rules[0]), "w") as f:
                    f.write("[]")
                os.utime(kept, (0, 0))
            before = opened_outside.count()
            bed.start_shell(testcase.Options.shell)
            opened_outside.wait_for(opened(target), after=before, what=f"{target} opened outside ({damage})")
            self.assertEqual(0, bed.requests.count(to_host("other.test")))
            if damage == "made from other rules":
                self.assertNotEqual(0, os.stat(kept).st_mtime, "the list was compiled again")
        self.assertEqual(sorted([os.path.basename(kept)] + rules), sorted(os.listdir(folder)),
                         "the damaged list made again, the stale one gone")


if __name__ == "__main__":
    testcase.main()
