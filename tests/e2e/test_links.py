#!/usr/bin/python3
"""Link clicks in pages: a link that asks for a new window, and a shift-click, open outside
through the system while the window stays where it was; the shell plug-in's own rule."""
import time

from bed import testcase
from bed.testcase import START_PATH, BedTestCase, is_load, is_report

LINKS = """<!doctype html><script src="/static/app.js"></script>
<p><a id="blank" href="https://other.test/blank" target="_blank">new window</a></p>
<p><a id="blank-mailto" href="mailto:ada@velto.test" target="_blank">mail, new window</a></p>
<p><a id="blank-inner" href="https://other.test/inner" target="_blank"><span id="inner">a span inside</span></a></p>
<p><a id="other" href="https://other.test/page">another site</a></p>
<script>
var started = setInterval(function () {
  if (!window.__CASEMENT__) return;
  clearInterval(started);
  var invoke = window.__CASEMENT__.core.invoke;
  function report(name, promise) {
    return promise.then(function (value) { return bedReport({kind: "call", name: name, ok: true, value: value}); },
                        function (error) { return bedReport({kind: "call", name: name, ok: false, value: String(error)}); });
  }
  report("file", invoke("plugin:shell|open", {path: "file:///etc/passwd"}))
  .then(function () { return report("javascript", invoke("plugin:shell|open", {path: "javascript:alert(1)"})); })
  .then(function () { return report("no-path", invoke("plugin:shell|open", {})); })
  .then(function () { return report("execute", invoke("plugin:shell|execute", {program: "sh", args: ["-c", "true"]})); })
  .then(function () { return report("spawn", invoke("plugin:shell|spawn", {program: "sh"})); });
}, 50);
</script>"""

# Time the shell gets to follow a click that must not move the window, before it is looked at.
SETTLE_SECONDS = 1.0


def call(name):
    return is_report("call", name=name)


class Links(BedTestCase):
    def start_links(self):
        bed = self.start_bed(pages={"en/login": LINKS})
        page = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        return bed, page

    def test_new_window_links_and_shift_clicks_open_outside_and_the_window_stays(self):
        bed, page = self.start_links()
        opened = bed.record("opened")
        clicks = (("_blank https", "blank", (), "https://other.test/blank"),
                  ("_blank mailto", "blank-mailto", (), "mailto:ada@velto.test"),
                  ("_blank, clicked on an element inside", "inner", (), "https://other.test/inner"),
                  ("_blank with shift held", "blank", ("shift",), "https://other.test/blank"),
                  ("shift-click on an ordinary link", "other", ("shift",), "https://other.test/page"))
        for name, element, keys, url in clicks:
            with self.subTest(name):
                before = opened.count()
                bed.driver.click_element(element, page, modifiers=keys)
                record = opened.wait_for(lambda r: True, after=before, what=f"{url} to be opened outside")
                self.assertEqual(url, record["url"])
        time.sleep(SETTLE_SECONDS)
        self.assertEqual(len(clicks), opened.count(), "each click opened once")
        self.assertEqual(1, bed.reports.count(lambda r: r.get("data", {}).get("kind") == "load"),
                         "the window stayed on its page")
        self.assertEqual([], bed.requests.all(lambda r: r["host"] == "other.test"),
                         "nothing was loaded from the other site")

    def test_the_shell_plug_in_opens_only_by_its_rule_and_runs_no_programs(self):
        bed, _ = self.start_links()
        # Running programs is not even granted to pages: the gate refuses it first.
        for name, expected in (("file", "is not allowed; the target must match"),
                               ("javascript", "is not allowed; the target must match"),
                               ("no-path", "invalid args `path` for command `open`: command open missing required key path"),
                               ("execute", "not allowed"),
                               ("spawn", "not allowed")):
            with self.subTest(name):
                answer = bed.reports.wait_for(call(name), what=f"the page's {name} call to settle")["data"]
                self.assertFalse(answer["ok"], answer)
                self.assertIn(expected, answer["value"])
        self.assertEqual([], bed.record("opened").all())


if __name__ == "__main__":
    testcase.main()
