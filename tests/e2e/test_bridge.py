#!/usr/bin/python3
"""The page bridge from real pages: the gate's admissions and refusals by origin, frames that
get nothing done, forged relay messages, many calls in flight and bad input."""
import json

from bed import testcase
from bed.testcase import BedTestCase

# Calls `command` through the page API once it is there and reports the outcome as
# {kind: "call", label, ok, value}. The page never defines the API itself.
CALLER = """<script src="/static/app.js"></script>
<script>
  function report(label, ok, value) {
    bedReport({kind: "call", label: label, where: window === window.top ? "top" : "frame",
               href: location.href, ok: ok, value: value});
  }
  function call(label, command, args) {
    var api = window.__CASEMENT__;
    if (!api) { report(label, false, "no page API"); return; }
    api.core.invoke(command, args).then(function (v) { report(label, true, v); },
                                        function (e) { report(label, false, e); });
  }
</script>"""


def call_report(label, where="top"):
    def match(record):
        data = record.get("data")
        return isinstance(data, dict) and data.get("kind") == "call" and data.get("label") == label \
            and data.get("where") == where
    return match


def page(body):
    return CALLER + "<script>" + body + "</script>"


class Gate(BedTestCase):
    def test_the_service_page_calls_a_core_command(self):
        bed = self.start_bed(pages={"en/login": page('call("version", "plugin:app|version");')})
        result = bed.reports.wait_for(call_report("version"), what="the version call")["data"]
        self.assertEqual((True, "1.0.7"), (result["ok"], result["value"]), result)


if __name__ == "__main__":
    testcase.main()
