#!/usr/bin/python3
"""Files into the page and pages onto paper: <input type=file> through the desktop's file chooser
(the toolkit's dialog where no portal offers one, else the portal's: a stand-in on the bed's bus),
files dragged from the desktop onto the page, and window.print() and Ctrl+P through the print
dialog, whose "Print to File" makes a PDF."""
import base64
import glob
import os
import subprocess
import time
import urllib.parse

import dbus

from bed import desktop, testcase
from bed.testcase import START_PATH, BedTestCase, is_load, is_report
from bed.waits import wait_until

PAGE = """<!doctype html><script src="/static/app.js"></script>
<style>input {display: block; margin: 8px; width: 300px; height: 40px}</style>
<h1>Quarterly letter for printing</h1>
<input id="single" type="file" accept=".txt,text/plain">
<input id="multiple" type="file" multiple>
<script>
document.querySelectorAll("input").forEach(function (input) {
  input.addEventListener("change", function () {
    Promise.all(Array.from(input.files).map(function (file) {
      return file.text().then(function (text) { return {name: file.name, size: file.size, text: text}; });
    })).then(function (files) { bedReport({kind: "files", input: input.id, files: files}); });
  });
});
</script>"""


class Uploads(BedTestCase):
    def choose(self, bed, title, path, select_all=False):
        """Answers the toolkit's file chooser as a person would: the location typed, then Return."""
        dialog = wait_until(lambda: bed.run_tool("xdotool", "search", "--name", f"^{title}$", check=False).split(),
                            30, f"the file chooser ({title}) to open")[-1]
        time.sleep(1)
        bed.run_tool("xdotool", "windowactivate", "--sync", dialog, check=False)
        bed.driver.key("ctrl+l")
        bed.driver.type_text(path)
        time.sleep(1)  # the entry completes what was typed before it takes Return
        bed.driver.key("Return")
        if select_all:  # the location was the folder: now every file in it
            time.sleep(1)
            bed.driver.key("ctrl+a")
            bed.driver.key("Return")

    def test_chosen_files_reach_the_page(self):
        self.check_chosen_files_reach_the_page()

    def test_a_portal_without_a_file_chooser_leaves_the_choice_to_the_toolkit(self):
        # The settings portal's stand-in owns the portal's name and offers no FileChooser.
        self.check_chosen_files_reach_the_page(services=["--services", "notifications,tray,launcher,portal"])

    def check_chosen_files_reach_the_page(self, services=()):
        bed = self.start_bed(pages={"en/login": PAGE}, services=services)
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        folder = os.path.join(bed.env["HOME"], "Attachments")
        os.makedirs(folder)
        files = {"letter.txt": "Dear Ada,\n", "notes ü.txt": "second file\n"}
        for name, text in files.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)

        bed.driver.click_element("single", start)
        self.choose(bed, "Choose a File", os.path.join(folder, "letter.txt"))
        single = bed.reports.wait_for(is_report("files", input="single"), 30, "the chosen file to reach the page")
        self.assertEqual([{"name": "letter.txt", "size": 10, "text": "Dear Ada,\n"}], single["data"]["files"])

        bed.driver.click_element("multiple", start)
        self.choose(bed, "Choose Files", folder + "/", select_all=True)
        several = bed.reports.wait_for(is_report("files", input="multiple"), 30, "the chosen files to reach the page")
        self.assertEqual(sorted(files.items()), sorted((f["name"], f["text"]) for f in several["data"]["files"]))


PORTAL_PAGE = PAGE.replace("""  input.addEventListener("change", function () {""", """  input.addEventListener("cancel", function () {
    bedReport({kind: "cancelled", input: input.id, count: input.files.length});
  });
  input.addEventListener("change", function () {""")

# What the person at the portal's dialog does, and what the page must see: the names and texts of
# the chosen files, or an input left empty (the page's "cancel" event) after any other answer.
PORTAL_CASES = [
    # name, input, answer (response, files in the test's folder or URIs) or None for a portal that
    # refuses the dialog, the files the page sees or None
    ("cancelled", "single", (1, []), None),
    ("ended otherwise", "single", (2, []), None),
    ("a file that is no local file", "single", (0, ["https://other.test/letter.txt"]), None),
    ("the portal refuses the dialog", "single", None, None),
    ("one file", "single", (0, ["letter.txt"]), {"letter.txt": "Dear Ada,\n"}),
    ("two files", "multiple", (0, ["letter.txt", "notes ü.txt"]),
     {"letter.txt": "Dear Ada,\n", "notes ü.txt": "second file\n"}),
]


class PortalUploads(BedTestCase):
    def test_the_portal_chooses_the_files_where_one_runs(self):
        bed = self.start_bed(pages={"en/login": PORTAL_PAGE}, shell=False)
        chooser = bed.record("filechooser")
        bed._start_ready("file-chooser-portal",
                         [desktop.PYTHON, os.path.join(desktop.STANDINS, "file_chooser_portal.py"), chooser.path])
        bed.start_shell(testcase.Options.shell)
        window = bed.driver.wait_for_window()
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        folder = os.path.join(bed.env["HOME"], "Attachments")
        os.makedirs(folder)
        for name, text in {"letter.txt": "Dear Ada,\n", "notes ü.txt": "second file\n"}.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        portal = bed.driver.bus().get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                             introspect=False)

        for name, input_id, answer, files in PORTAL_CASES:
            with self.subTest(name):
                if answer is None:
                    portal.RefuseNext(dbus_interface="org.velto.Bed.FileChooser")
                reports, calls = bed.reports.count(), chooser.count()
                bed.driver.click_element(input_id, start)
                call = chooser.wait_for(lambda r: r["event"] == "open-file", 20, "the portal's file chooser to open",
                                        after=calls)
                self.assertEqual(f"x11:{window.id:x}", call["parent_window"])
                self.assertEqual("Choose Files" if input_id == "multiple" else "Choose a File", call["title"])
                options = call["options"]
                self.assertEqual((True, input_id == "multiple"), (options["modal"], options["multiple"]))
                self.assertTrue(call["handle"].endswith("/" + options["handle_token"]), call)
                if input_id == "single":
                    accepted = ["Accepted files", [[1, "text/plain"]]]
                    self.assertEqual([accepted, ["All files", [[0, "*"]]]], options["filters"])
                    self.assertEqual(accepted, options["current_filter"])
                else:
                    self.assertNotIn("filters", options)
                if answer is not None:
                    response, uris = answer
                    uris = [u if ":" in u else "file://" + urllib.parse.quote(os.path.join(folder, u)) for u in uris]
                    portal.Answer(dbus.UInt32(response), dbus.Array(uris, signature="s"),
                                  dbus_interface="org.velto.Bed.FileChooser")
                if files is None:
                    seen = bed.reports.wait_for(is_report("cancelled", input=input_id), 20,
                                                "the page to see the choice cancelled", after=reports)
                    self.assertEqual(0, seen["data"]["count"])
                else:
                    seen = bed.reports.wait_for(is_report("files", input=input_id), 20,
                                                "the chosen files to reach the page", after=reports)
                    self.assertEqual(sorted(files.items()), sorted((f["name"], f["text"]) for f in seen["data"]["files"]))
        self.assertEqual(1, bed.reports.count(is_load(START_PATH)))


DROP_PAGE = """<!doctype html><script src="/static/app.js"></script>
<style>p, div, input {display: block; margin: 16px; width: 600px; height: 120px} div {border: 2px dashed}</style>
<p id="heading">New message to Ada</p>
<input id="attachments" type="file" multiple>
<div id="area">Drop files here to attach them</div>
<script>
var page = Math.random().toString(36).slice(2);  // tells this document from a later one
function report(kind, files) {
  Promise.all(Array.from(files).map(function (file) {
    return file.arrayBuffer().then(function (buffer) {
      var bytes = Array.from(new Uint8Array(buffer), function (b) { return String.fromCharCode(b); }).join("");
      return {name: file.name, size: file.size, type: file.type, base64: btoa(bytes)};
    });
  })).then(function (files) { bedReport({kind: kind, page: page, files: files}); });
}
var input = document.getElementById("attachments");
input.addEventListener("change", function () { report("attached", input.files); input.value = ""; });
var area = document.getElementById("area");
area.addEventListener("dragover", function (event) { event.preventDefault(); event.dataTransfer.dropEffect = "copy"; });
area.addEventListener("drop", function (event) { event.preventDefault(); report("dropped", event.dataTransfer.files); });
</script>"""


class DroppedFiles(BedTestCase):
    def test_a_file_dragged_from_the_desktop_reaches_the_page_and_never_replaces_it(self):
        bed = self.start_bed(pages={"en/login": DROP_PAGE})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        folder = os.path.join(bed.env["HOME"], "Desktop")
        os.makedirs(folder)
        name = "Q3 report ü #1.bin"
        content = bytes(range(256)) + b"end of report"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
        drags = bed.record("drags")
        bed._start_ready("drag-source", [desktop.PYTHON, os.path.join(desktop.STANDINS, "drag_source.py"),
                                         drags.path, os.path.join(folder, name)])
        source = wait_until(lambda: bed.run_tool("xdotool", "search", "--name", "^Drag source$", check=False).split(),
                            20, "the drag source's window")[0]
        bed.run_tool("xdotool", "windowmove", "--sync", source, "0", "0")  # clear of the shell's window

        def drop_on(element, kind):
            """Drags the file onto the element; returns the page's report of what it got."""
            ends, reports = drags.count(lambda r: r["event"] == "end"), bed.reports.count()
            bed.driver.drag(source, (100, 60), tuple(start["data"]["targets"][element]))
            end = drags.wait_for(lambda r: r["event"] == "end", 20, f"the drag onto #{element} to end", after=ends)
            self.assertEqual("dropped", end["outcome"], f"the drop onto #{element}")
            return bed.reports.wait_for(is_report(kind), 20, f"the page to report the drop onto #{element}",
                                        after=reports)["data"]

        expected = [{"name": name, "size": len(content), "type": "application/octet-stream",
                     "base64": base64.b64encode(content).decode()}]
        self.assertEqual(expected, drop_on("attachments", "attached")["files"])
        # A drop area's own handler gets the files with their bytes (the engine, WebKitGTK 2.50,
        # gives it none: the shell reads them and hands them over).
        dropped = drop_on("area", "dropped")
        self.assertEqual(expected, dropped["files"])
        self.assertEqual(start_page := dropped["page"], drop_on("attachments", "attached")["page"])

        # Dropped elsewhere, a file would be loaded in place of the page (the engine's default).
        ends = drags.count(lambda r: r["event"] == "end")
        bed.driver.drag(source, (100, 60), tuple(start["data"]["targets"]["heading"]))
        drags.wait_for(lambda r: r["event"] == "end", 20, "the drag onto the heading to end", after=ends)
        again = drop_on("attachments", "attached")
        self.assertEqual((start_page, expected), (again["page"], again["files"]), "the page after the drop elsewhere")
        self.assertEqual(1, bed.reports.count(is_load(START_PATH)))
        self.assertEqual([], bed.record("opened").all())


class Printing(BedTestCase):
    def print_to_file(self, bed, start_printing):
        """Starts printing, answers the print dialog with its default (Print to File); returns the PDF's text."""
        for old in self.pdfs(bed):
            os.remove(old)
        start_printing()
        dialog = wait_until(lambda: bed.run_tool("xdotool", "search", "--name", "^Print$", check=False).split(), 30,
                            "the print dialog to open")[-1]
        # The dialog selects no printer: a click on its first row, "Print to File", as a person would;
        # once it is there (the list fills itself later), Return prints.
        time.sleep(2)
        bed.run_tool("xdotool", "mousemove", "--window", dialog, "100", "87", "click", "1")
        time.sleep(1)
        bed.driver.key("Return")
        wait_until(lambda: self.pdfs(bed) and os.path.getsize(self.pdfs(bed)[0]) > 0, 30, "the PDF to be written")
        pdf = self.pdfs(bed)[0]
        wait_until(lambda: subprocess.run(["pdftotext", pdf, "-"], capture_output=True).returncode == 0, 20,
                   "the PDF to be complete")
        return subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, check=True).stdout

    def pdfs(self, bed):
        return glob.glob(os.path.join(bed.env["HOME"], "**", "*.pdf"), recursive=True)

    def test_window_print_and_ctrl_p_print_the_page_to_a_pdf(self):
        page = PAGE.replace("<h1>", '<button id="print" onclick="window.print()">Print</button><h1>')
        bed = self.start_bed(shell=False, pages={"en/login": page})
        # "Print to File" writes to the documents folder (else the working folder): one in the bed.
        os.makedirs(os.path.join(bed.env["HOME"], "Documents"))
        with open(os.path.join(bed.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOCUMENTS_DIR="$HOME/Documents"\n')
        bed.start_shell(testcase.Options.shell)
        bed.driver.wait_for_window()
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        text = self.print_to_file(bed, lambda: bed.driver.click_element("print", start))
        self.assertIn("Quarterly letter for printing", text)
        text = self.print_to_file(bed, lambda: bed.driver.key("ctrl+p"))
        self.assertIn("Quarterly letter for printing", text)
        self.assertEqual(1, bed.reports.count(is_load(START_PATH)))


CLIPBOARD = """<!doctype html><script src="/static/app.js"></script>
<style>textarea {display: block; margin: 8px; width: 300px; height: 60px}</style>
<textarea id="source">text copied from the page</textarea>
<textarea id="target" oninput="bedReport({kind: 'pasted', value: this.value})"></textarea>
<div id="editor" contenteditable="true" style="width: 300px; height: 60px; border: 1px solid"
     oninput="var img = this.querySelector('img'); if (img) img.decode().then(function () {
       bedReport({kind: 'image', src: img.src.slice(0, 30), width: img.naturalWidth, height: img.naturalHeight}); });"
></div>"""


class Clipboard(BedTestCase):
    def test_text_copied_in_the_page_pastes_back(self):
        bed = self.start_bed(pages={"en/login": CLIPBOARD})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        bed.driver.click_element("source", start)
        bed.driver.key("ctrl+a")
        bed.driver.key("ctrl+c")
        bed.driver.click_element("target", start)
        bed.driver.key("ctrl+v")
        pasted = bed.reports.wait_for(is_report("pasted"), 20, "the paste to reach the page")
        self.assertEqual("text copied from the page", pasted["data"]["value"])

    def test_an_image_on_the_clipboard_pastes_into_an_editor(self):
        bed = self.start_bed(pages={"en/login": CLIPBOARD})
        start = bed.reports.wait_for(is_load(START_PATH), what=f"{START_PATH} to load")
        bed._start_ready("clipboard", [desktop.PYTHON, os.path.join(desktop.STANDINS, "clipboard_image.py"), "7", "5"])
        bed.driver.click_element("editor", start)
        bed.driver.key("ctrl+v")
        image = bed.reports.wait_for(is_report("image"), 20, "the pasted image to reach the editor")["data"]
        self.assertEqual((7, 5), (image["width"], image["height"]), image)


if __name__ == "__main__":
    testcase.main()
