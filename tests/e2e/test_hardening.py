#!/usr/bin/python3
"""A page, a frame, a file or a desktop that has gone bad, against the shell, through real pages and
real input: the context menu offers to the system only what the hand-over rule lets go, another
site's frame gets no password dialog, and damaged settings files or blocked folders never stop the
shell."""

import html
import os
import time
import urllib.parse

import dbus

import test_attachments as attachments
from bed import desktop, testcase
from bed.testcase import START_PATH, BedTestCase, is_load, is_report

APP = '<script src="/static/app.js"></script>'
OPEN = "Open Link in Browser"
COPY = "Copy Link Address"


def links_page(links):
    rows = "".join(f'<div style="height:24px"><a id="{name}" href="{html.escape(href)}">{name}</a></div>'
                   for name, href in links)
    return APP + rows


class ContextMenu(BedTestCase):
    # Each link, right-clicked: whether "Open Link in Browser" is offered.
    LINKS = [
        ("web", "https://other.test/from-menu", True),
        ("mail", "mailto:someone@other.test", True),
        ("phone", "tel:+15550100", True),
        ("share", "smb://files.other.test/share/setup.exe", False),
        ("jar", "file:///tmp/tool.jar", False),
        ("program", "bedapp://run?x=1", False),
        ("ftp", "ftp://other.test/x", False),
    ]

    def test_only_web_mail_and_phone_links_are_offered_to_the_system(self):
        page_text = links_page([(name, href) for name, href, _ in self.LINKS])
        bed = self.start_bed(shell=self.probe(), args=("--watch-view",), pages={"en/login": page_text})
        driver, shell = bed.driver, bed.shells[0]
        page = bed.reports.wait_for(is_load("/en/login"))
        for name, href, offered in self.LINKS:
            with self.subTest(href):
                seen = len(shell.view_events())
                driver.click_element(name, page, button=3)
                menu = shell.wait_view_event(lambda r: r["event"] == "context-menu", f"{name}'s menu", after=seen)
                labels = [item["label"] for item in menu["items"]]
                self.assertEqual([OPEN, COPY] if offered else [COPY], labels[:2 if offered else 1], menu)
                self.assertEqual(offered, OPEN in labels, menu)
                driver.wait_for_popup()
                driver.key("Escape")

        with self.subTest("copying another scheme's address hands nothing over"):
            seen = len(shell.view_events())
            driver.click_element("share", page, button=3)
            shell.wait_view_event(lambda r: r["event"] == "context-menu", "the share's menu", after=seen)
            driver.wait_for_popup()
            driver.key("Down", "Return")  # the first item: Copy Link Address

        with self.subTest("the web link still opens outside, and it is the only thing that did"):
            seen = len(shell.view_events())
            driver.click_element("web", page, button=3)
            shell.wait_view_event(lambda r: r["event"] == "context-menu", "the web link's menu", after=seen)
            driver.wait_for_popup()
            driver.key("Down", "Return")
            opened = bed.record("opened").wait_for(lambda r: True, what="the link to be opened outside")
            self.assertEqual("https://other.test/from-menu", opened["url"])
            self.assertEqual(["https://other.test/from-menu"], [r["url"] for r in bed.record("opened").all()])


TYPING_PAGE = APP + """<input id="field" style="position:absolute;left:20px;top:20px;width:300px"
  oninput="bedReport({kind: 'typed', value: this.value})">"""


class HttpAuthentication(BedTestCase):
    def test_no_password_dialog_for_any_frame_and_the_keys_stay_with_the_page(self):
        frames = "".join(f'<iframe id="f{i}" src="{src}" style="position:absolute;left:20px;top:{80 + 120 * i}px" '
                         f'onload="bedReport({{kind: \'frame\', src: \'{src}\'}})"></iframe>'
                         for i, src in enumerate(["https://other.test/__auth", "https://velto.test/__auth"]))
        bed = self.start_bed(pages={"en/login": TYPING_PAGE + frames})
        driver, reports = bed.driver, bed.reports
        page = reports.wait_for(is_load("/en/login"))
        for src in ("https://other.test/__auth", "https://velto.test/__auth"):
            reports.wait_for(is_report("frame", src=src), what=f"the frame {src} to end its load")
        driver.click_element("field", page)
        driver.type_text("secret")
        typed = reports.wait_for(is_report("typed", value="secret"), what="the typing to reach the page's field")
        self.assertEqual("secret", typed["data"]["value"])
        asked = [r for r in bed.record("requests").all() if r["path"] == "/__auth"]
        self.assertEqual(2, len(asked), "each frame asked once; no credentials were sent after a dialog")
        self.assertIn("HTTP authentication refused for other.test", bed.shells[0].stderr())


class PortalAnswers(BedTestCase):
    """The portal's Response handled once: one that comes before OpenFile returns, and a second one,
    reach no freed memory (this build runs under the address sanitizer) and change nothing."""

    # name, response, first URIs, second URIs, the files the page sees or None for a cancel
    CASES = [
        ("chosen early, then another file", 0, ["letter.txt"], ["notes.txt"], {"letter.txt": "Dear Ada,\n"}),
        ("cancelled early, then a file", 1, [], ["letter.txt"], None),
    ]

    def test_an_early_and_a_second_answer_are_taken_once(self):
        page = attachments.PORTAL_PAGE
        bed = self.start_bed(pages={"en/login": page}, shell=False)
        chooser = bed.record("filechooser")
        bed._start_ready("file-chooser-portal",
                         [desktop.PYTHON, os.path.join(desktop.STANDINS, "file_chooser_portal.py"), chooser.path])
        bed.start_shell(testcase.Options.shell)
        bed.driver.wait_for_window()
        start = bed.reports.wait_for(is_load(START_PATH))
        folder = os.path.join(bed.env["HOME"], "Attachments")
        os.makedirs(folder)
        for name, text in {"letter.txt": "Dear Ada,\n", "notes.txt": "second file\n"}.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        portal = bed.driver.bus().get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                             introspect=False)

        def uris(names):
            return dbus.Array(["file://" + urllib.parse.quote(os.path.join(folder, n)) for n in names], signature="s")

        for name, response, first, second, files in self.CASES:
            with self.subTest(name):
                portal.AnswerNextEarly(dbus.UInt32(response), uris(first), uris(second),
                                       dbus_interface="org.velto.Bed.FileChooser")
                reports = bed.reports.count()
                bed.driver.click_element("single", start)
                if files is None:
                    bed.reports.wait_for(is_report("cancelled", input="single"), 20, "the cancel", after=reports)
                else:
                    seen = bed.reports.wait_for(is_report("files", input="single"), 20, "the files", after=reports)
                    self.assertEqual(sorted(files.items()), sorted((f["name"], f["text"]) for f in seen["data"]["files"]))
                time.sleep(1)  # room for a second answer to do harm
                answers = [r for r in bed.reports.all()[reports:] if is_report("files")(r) or is_report("cancelled")(r)]
                self.assertEqual(1, len(answers), "one answer reached the page")
                bed.driver.assert_shell_alive()

        with self.subTest("the next choice is answered as usual"):
            reports, calls = bed.reports.count(), chooser.count()
            bed.driver.click_element("single", start)
            chooser.wait_for(lambda r: r["event"] == "open-file", 20, "the chooser", after=calls)
            portal.Answer(dbus.UInt32(0), uris(["notes.txt"]), dbus_interface="org.velto.Bed.FileChooser")
            seen = bed.reports.wait_for(is_report("files", input="single"), 20, "the files", after=reports)
            self.assertEqual(["notes.txt"], [f["name"] for f in seen["data"]["files"]])
        self.assertNotIn("AddressSanitizer", bed.shells[0].stderr())


if __name__ == "__main__":
    testcase.main()
