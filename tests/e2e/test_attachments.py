#!/usr/bin/python3
"""Files into the page and pages onto paper: <input type=file> through the desktop's file chooser
(the toolkit's dialog here: the bed runs no portal), and window.print() and Ctrl+P through the print
dialog, whose "Print to File" makes a PDF."""
import glob
import os
import subprocess
import time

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
        bed = self.start_bed(pages={"en/login": PAGE})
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
