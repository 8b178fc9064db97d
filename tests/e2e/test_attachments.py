#!/usr/bin/python3
"""Files into the page and pages onto paper: <input type=file> through the desktop portal's file
chooser, and window.print() and Ctrl+P through the print dialog, whose "Print to File" makes a PDF."""
import glob
import os
import subprocess
import time

from bed import testcase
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
    def test_chosen_files_reach_the_page_through_the_portal(self):
        bed = self.start_bed(shell=False, pages={"en/login": PAGE},
                             services=["--services", "notifications,tray,portal"])
        bed.env["GTK_USE_PORTAL"] = "1"  # the toolkit asks the portal, as in a sandboxed desktop
        bed.start_shell(testcase.Options.shell)
        bed.driver.wait_for_window()
        start = bed.reports.wait_for(is_load(START_PATH), 60, f"{START_PATH} to load")
        folder = os.path.join(bed.env["HOME"], "Documents")
        os.makedirs(folder)
        files = {"letter.txt": "Dear Ada,\n", "notes ü.txt": "second file\n"}
        for name, text in files.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        answer = os.path.join(bed.out, "file-chooser-answer")
        chooser = bed.record("file-chooser")

        with open(answer, "w") as f:
            f.write(os.path.join(folder, "letter.txt") + "\n")
        bed.driver.click_element("single", start)
        single = bed.reports.wait_for(is_report("files", input="single"), 30, "the chosen file to reach the page")
        self.assertEqual([{"name": "letter.txt", "size": 10, "text": "Dear Ada,\n"}], single["data"]["files"])
        request = chooser.all()[-1]
        self.assertFalse(request["options"].get("multiple", False))
        self.assertTrue(request["options"].get("filters"), "the input's accept types go to the chooser")

        with open(answer, "w") as f:
            f.write("".join(os.path.join(folder, name) + "\n" for name in files))
        bed.driver.click_element("multiple", start)
        several = bed.reports.wait_for(is_report("files", input="multiple"), 30, "the chosen files to reach the page")
        self.assertEqual(sorted((name, text) for name, text in files.items()),
                         sorted((f["name"], f["text"]) for f in several["data"]["files"]))
        self.assertTrue(chooser.all()[-1]["options"].get("multiple"))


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


if __name__ == "__main__":
    testcase.main()
