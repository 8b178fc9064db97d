#!/usr/bin/python3
"""Hostile pages, frames, links and a hostile network against the shell, through real pages and
real clicks: nothing but web, mail and phone addresses leaves for the system, nothing blanks or
steers the main window, an opaque origin gets nothing done, plain http never goes out, history
keeps the bridge, bad certificates show nothing, and the web process runs sandboxed."""

import html
import json
import os
import signal
import time

from bed import testcase
from bed.testcase import BedTestCase, is_load, is_report

APP = '<script src="/static/app.js"></script>'
REFUSED = "is not opened outside; only http, https, mailto and tel are"
# Each of these, handed to the system, would reach the bed's recorder.
FORBIDDEN = ["smb://files.other.test/share", "ftp://other.test/x", "file:///tmp/x.jar", "bedapp://run?x=1",
             "sftp://other.test/x", "nfs://other.test/x"]


def host_of(record):
    return (record.get("host") or "").rsplit(":", 1)[0] if (record.get("host") or "").count(":") == 1 \
        else (record.get("host") or "")


def opened(url):
    return lambda r: r.get("url") == url


def link(element_id, href, target=None, x=None, y=None):
    style = f' style="position:absolute;left:{x}px;top:{y}px"' if x is not None else ""
    aim = f' target="{target}"' if target else ""
    return f'<a id="{element_id}" href="{html.escape(href)}"{aim}{style}>{element_id}</a><br>'


def column(links):
    """Links one under another, each on a line of its own."""
    return "".join(f'<div style="height:22px">{html}</div>' for html in links)


# The page proves it is still the page it was, with a working bridge: a click on #check asks
# the bridge and reports the answer and the page's load count.
CHECK = """<button id="check" style="position:absolute;right:20px;top:20px">check</button><script>
document.getElementById('check').addEventListener('click', function () {
  window.__VELTO_DESKTOP__.getNetworkStatus().then(function (v) { return v; }, String).then(function (v) {
    bedReport({kind: 'check', answer: v, count: Number(sessionStorage.getItem('bed-loads:' + location.pathname))});
  });
});
</script>"""


class Hostile(BedTestCase):
    def assert_page_stayed(self, bed, page, path="/en/login", loads=1):
        """A real click on #check shows the page of load number `loads` (by default the very
        page that loaded first), with a working bridge."""
        before = bed.reports.count()
        bed.driver.click_element("check", page)
        report = bed.reports.wait_for(is_report("check"), after=before, what="the page answering #check")
        self.assertEqual({"kind": "check", "answer": True, "count": loads}, report["data"])
        self.assertEqual(loads, bed.reports.count(is_load(path)), "the page was never replaced")

    def wait_for_sentinel(self, bed, before=0):
        """Hand-overs go out in order: once the sentinel is opened, earlier ones would be too."""
        bed.record("opened").wait_for(opened("https://other.test/sentinel"), after=before)
        time.sleep(1)  # the recorder is a process of its own per URL

    # -- rule 1: the schemes, from every path ------------------------------------------------
    def test_only_web_mail_and_phone_addresses_leave_for_the_system_from_any_path(self):
        hook_links = [link(f"nav{i}", u) for i, u in enumerate(FORBIDDEN)]
        blank_links = [link(f"new{i}", u, "_blank") for i, u in enumerate(FORBIDDEN)]
        external = [link(f"ext{i}", "/__desktop__/open-external?url=" + u.replace("&", "%26"))
                    for i, u in enumerate(FORBIDDEN)]
        allowed = [link("mail", "mailto:ada@other.test", "_blank"), link("phone", "tel:+15550100"),
                   link("web", "/__desktop__/open-external?url=https%3A%2F%2Fother.test%2Fweb")]
        calls = json.dumps(FORBIDDEN + ["mailto:page@other.test"])
        bed = self.start_bed(pages={"en/login": APP + CHECK + column(hook_links + blank_links + external + allowed)
                                    + link("sentinel", "https://other.test/sentinel") + """<script>
          window.pageCalls = function () {
            var urls = %s, d = window.__VELTO_DESKTOP__, c = window.__CASEMENT__.core;
            return Promise.all(urls.map(function (u) {
              function answer(p) { return p.then(function () { return 'ok'; }, String); }
              return Promise.all([answer(d.openExternal(u)), answer(c.invoke('plugin:opener|open_url', {url: u})),
                                  answer(c.invoke('plugin:shell|open', {path: u}))]);
            }));
          };
          addEventListener('load', function () {
            pageCalls().then(function (a) { bedReport({kind: 'calls', answers: a}); });
          });
        </script>""" % calls})
        page = bed.reports.wait_for(is_load("/en/login"))
        answers = bed.reports.wait_for(is_report("calls"), what="the page's calls")["data"]["answers"]
        for url, (desktop, opener, shell) in zip(FORBIDDEN, answers):
            scheme = url.split(":")[0]
            self.assertEqual(f'open_external_url: the scheme "{scheme}" {REFUSED}', desktop)
            self.assertEqual(f"Not allowed to open url {url}", opener)
            self.assertIn("is not allowed", shell)
        self.assertEqual(["ok", "ok", "ok"], answers[-1])

        for element in [f"nav{i}" for i in range(len(FORBIDDEN))] + [f"new{i}" for i in range(len(FORBIDDEN))]:
            bed.driver.click_element(element, page)
        # The open-external path is a request to the service: each click waits for its own.
        for i, url in enumerate(FORBIDDEN):
            before = bed.requests.count()
            bed.driver.click_element(f"ext{i}", page)
            bed.requests.wait_for(lambda r: r["path"].startswith("/__desktop__/open-external"), after=before,
                                  what=f"the open-external request for {url}")
        for element in ("mail", "phone", "web"):
            bed.driver.click_element(element, page)
        bed.record("opened").wait_for(opened("https://other.test/web"))
        bed.driver.click_element("sentinel", page)
        self.wait_for_sentinel(bed)
        handed = sorted(r["url"] for r in bed.record("opened").all())
        self.assertEqual(sorted(["mailto:page@other.test"] * 3 + ["mailto:ada@other.test", "tel:+15550100",
                                                                  "https://other.test/web",
                                                                  "https://other.test/sentinel"]), handed)
        self.assert_page_stayed(bed, page)
        bed.driver.assert_shell_alive()

    # -- rule 2: no request, no replacement --------------------------------------------------
    def test_top_documents_without_a_request_never_replace_the_page_while_frames_load_them(self):
        targets = {"blank": "about:blank", "srcdoc": "about:srcdoc", "data": "data:text/html,<h1>data</h1>",
                   "local": "casement://localhost/index.html", "scheme": "casement://localhost/",
                   "blank_top": "about:blank"}
        frame = "<script>fetch('https://velto.test/__report', {method: 'POST', body: JSON.stringify(" \
                "{kind: 'frame', which: '%s', origin: self.origin})});</script>"
        bed = self.start_bed(pages={"en/login": APP + CHECK + column(
            [link(k, v, "_top" if k == "blank_top" else None) for k, v in targets.items()]
            + ['<a id="blob" href="#">blob</a>', '<button id="scripted">scripted</button>']) +
            '<iframe id="f-srcdoc" srcdoc="%s"></iframe>' % (frame % "srcdoc").replace('"', "&quot;") +
            '<iframe id="f-data" src="data:text/html,%s"></iframe>' % (frame % "data").replace('"', "&quot;")
            .replace("#", "%23").replace("%s", "") +
            '<iframe id="f-blank" src="about:blank"></iframe>' +
            '<iframe src="https://other.test/top-blank" style="position:absolute;left:700px;top:300px;'
            'width:200px;height:100px;border:0"></iframe>' + """<script>
          var html = new Blob(["<h1>blob</h1>"], {type: 'text/html'});
          document.getElementById('blob').href = URL.createObjectURL(html);
          var framed = new Blob([%s], {type: 'text/html'});
          var f = document.createElement('iframe'); f.src = URL.createObjectURL(framed); document.body.appendChild(f);
          addEventListener('load', function () {
            // A frame that is already there goes to each of them in turn, as frames do.
            var g = document.getElementById('f-blank'), urls = ['about:blank#again', 'data:text/html,x',
                                                                  URL.createObjectURL(html)];
            urls.forEach(function (u, i) { setTimeout(function () { g.src = u; }, 100 * (i + 1)); });
            setTimeout(function () { bedReport({kind: 'frames-moved', src: g.src}); }, 800);
          });
          document.getElementById('scripted').addEventListener('click', function () {
            var urls = ['about:blank', 'data:text/html,x', URL.createObjectURL(html), 'about:srcdoc'];
            urls.forEach(function (u, i) { setTimeout(function () { location.href = u; }, 150 * i); });
            setTimeout(function () { window.open('about:blank', '_self'); }, 700);
            setTimeout(function () { bedReport({kind: 'scripted-done'}); }, 1200);
          });
        </script>""" % json.dumps(frame % "blob").replace("</", "<\\/"),
            "top-blank": '<body style="margin:0"><button style="width:200px;height:100px" '
                         'onclick="top.location = \'about:blank\'">blank the top</button></body>'})
        page = bed.reports.wait_for(is_load("/en/login"))
        for which in ("srcdoc", "data", "blob"):
            bed.reports.wait_for(is_report("frame", which=which), what=f"the {which} frame loaded")
        bed.reports.wait_for(is_report("frames-moved"), what="a frame moved through about:, data: and blob:")
        for element in list(targets) + ["blob"]:
            bed.driver.click_element(element, page)
            time.sleep(0.3)
        self.assert_page_stayed(bed, page)
        # A script of the page itself sends the top frame there: each is refused before the page
        # unloads, so the very page goes on (its script runs to its end).
        before = bed.reports.count()
        bed.driver.click_element("scripted", page)
        bed.reports.wait_for(is_report("scripted-done"), after=before, what="the page's script ran to its end")
        self.assert_page_stayed(bed, page)
        self.assertNotIn("navigation: the main frame was sent", bed.shells[0].stderr())
        # A frame of another site does it, with the user's click on it as the engine requires: the
        # window does not stay blank, the page is back at once, loaded anew with its bridge.
        before = bed.reports.count()
        bed.driver.click(800, 350)
        again = bed.reports.wait_for(is_load("/en/login"), after=before, what="the page back after the frame's script")
        self.assertEqual(2, again["data"]["count"])
        self.assertIn("navigation: the main frame was sent to a document without a request",
                      bed.shells[0].stderr())
        self.assert_page_stayed(bed, page, loads=2)
        self.assertEqual(0, bed.record("opened").count(), "none of them is handed to the system")

    # -- tricky hosts ------------------------------------------------------------------------
    def test_look_alike_hosts_are_opened_outside_and_never_requested_from_the_window(self):
        cases = [("https://velto.test.other.test/en/account/", "https://velto.test.other.test/en/account/"),
                 ("https://xvelto.test/en/account/", "https://xvelto.test/en/account/"),
                 ("https://velto.test@other.test/en/account/", "https://velto.test@other.test/en/account/"),
                 ("https://user:pass@other.test/en/account/", "https://user:pass@other.test/en/account/"),
                 ("https://velto.test./en/account/", "https://velto.test./en/account/"),
                 ("https://v\u0435lto.test/en/account/", "https://xn--vlto-v4d.test/en/account/"),
                 ("https://127.0.0.1/en/account/", "https://127.0.0.1/en/account/"),
                 ("https://[::1]/en/account/", "https://[::1]/en/account/"),
                 ("https://2130706433/en/account/", "https://127.0.0.1/en/account/")]
        bed = self.start_bed(pages={"en/login": APP + CHECK + column(
            [link(f"h{i}", url) for i, (url, _) in enumerate(cases)]
            + [link("upper", "HTTPS://VELTO.TEST/en/account/")])})
        page = bed.reports.wait_for(is_load("/en/login"))
        for i, (_, handed) in enumerate(cases):
            before = bed.record("opened").count()
            bed.driver.click_element(f"h{i}", page)
            bed.record("opened").wait_for(opened(handed), after=before, what=f"{handed} opened outside")
        for host in ("velto.test.other.test", "xvelto.test", "other.test", "velto.test.", "127.0.0.1", "[::1]",
                     "xn--vlto-v4d.test"):
            self.assertEqual(0, bed.requests.count(lambda r: host_of(r) == host), f"{host} never asked")
        self.assert_page_stayed(bed, page)
        bed.driver.click_element("upper", page)
        bed.reports.wait_for(lambda r: is_load("/en/account/")(r) and r.get("host") == "velto.test",
                             what="the upper-case service URL loaded in the window")

    # -- rule 3: new windows -----------------------------------------------------------------
    def test_new_window_requests_from_any_frame_never_steer_the_window(self):
        steal = "https://velto.test/api/auth/desktop/complete?code=ATTACKER"
        frame_page = ('<body style="margin:0"><a id="a" target="_blank" href="%s" style="display:block;'
                      'width:200px;height:50px;background:#ccc">a</a><button id="b" style="display:block;'
                      'width:200px;height:50px" onclick="window.open(\'%s\'); window.open(\'about:blank\');'
                      ' window.open(\'smb://h/s\')">b</button></body>')
        box = "position:absolute;left:%dpx;top:%dpx;width:200px;height:100px;border:0"
        bed = self.start_bed(pages={
            "en/login": APP + CHECK + link("own", "/en/account/own", "_blank", 600, 300)
            + '<iframe src="https://other.test/cross" style="%s"></iframe>' % (box % (0, 200))
            + '<iframe sandbox="allow-scripts allow-popups" src="/sandboxed" style="%s"></iframe>' % (box % (300, 200)),
            "cross": frame_page % (steal, steal + "2"),
            "sandboxed": frame_page % (steal + "3", steal + "4"),
        })
        page = bed.reports.wait_for(is_load("/en/login"))
        time.sleep(1)  # the frames have no load report (the sandboxed one cannot keep one)
        for x, y in ((100, 225), (100, 275), (400, 225), (400, 275)):
            bed.driver.click(x, y)
        bed.driver.click_element("own", page)
        for url in (steal, steal + "2", steal + "3", steal + "4", "https://velto.test/en/account/own"):
            bed.record("opened").wait_for(opened(url), what=f"{url} opened outside")
        self.assertEqual(0, bed.record("auth").count(), "no sign-in completion was requested from the window")
        self.assertEqual(0, bed.reports.count(is_load("/en/account/own")))
        self.assert_page_stayed(bed, page)
        self.assertEqual(5, bed.record("opened").count(), "about:blank and smb: were dropped")

    # -- the gate decides on the origin ------------------------------------------------------
    def test_a_service_page_served_with_an_opaque_origin_gets_nothing_done(self):
        page = """<script>
          var d = window.__VELTO_DESKTOP__;
          function answer(p) { return p.then(function (v) { return v; }, String); }
          Promise.all([answer(d.getNetworkStatus()), answer(d.openExternal('https://other.test/x')),
                       answer(d.listOfflineDrafts())]).then(function (a) {
            return fetch('https://velto.test/__report', {method: 'POST', headers: {'Content-Type': 'application/json'},
              body: JSON.stringify({kind: 'answers', origin: self.origin, answers: a, href: location.href})});
          }).then(function () {
            if (self.origin !== 'null') location.href = location.pathname + '?__header=' +
              encodeURIComponent('Content-Security-Policy: sandbox allow-scripts');
          });
        </script>"""
        bed = self.start_bed(pages={"en/login": page})
        first = bed.reports.wait_for(is_report("answers", origin="https://velto.test"))["data"]
        self.assertEqual([True, None, []], first["answers"], "the same page with its own origin may call")
        sandboxed = bed.reports.wait_for(is_report("answers", origin="null"), what="the sandboxed page")["data"]
        self.assertEqual(["Command get_network_status not allowed by ACL",
                          "Command open_external_url not allowed by ACL",
                          "Command list_offline_drafts not allowed by ACL"], sandboxed["answers"])
        self.assertIn("__header=", sandboxed["href"])
        self.assertEqual(["https://other.test/x"], [r["url"] for r in bed.record("opened").all()],
                         "opened by the page with its own origin only")

    # -- plain http --------------------------------------------------------------------------
    def test_plain_http_on_the_service_is_upgraded_before_any_request_leaves(self):
        bed = self.start_bed(pages={
            "en/login": APP + link("plain", "http://velto.test/en/account/clicked?q=1") +
            # Mixed content in an https page: the engine loads neither over plain http.
            '<iframe src="http://mail.velto.test/en/framed"></iframe><img src="http://velto.test/static/app.css">',
            "en/framed": APP,
            "en/account/clicked": APP + "<script>addEventListener('load', function () {"
                                        " setTimeout(function () { location.href ="
                                        " 'http://mail.velto.test/en/account/scripted?x=2'; }, 200); });</script>",
            "en/account/scripted": APP,
        })
        page = bed.reports.wait_for(is_load("/en/login"))
        bed.driver.click_element("plain", page)
        clicked = bed.reports.wait_for(is_load("/en/account/clicked?q=1"), what="the clicked page")
        self.assertEqual("https://velto.test/en/account/clicked?q=1", clicked["data"]["url"])
        scripted = bed.reports.wait_for(is_load("/en/account/scripted?x=2"), what="the scripted page")
        self.assertEqual("https://mail.velto.test/en/account/scripted?x=2", scripted["data"]["url"])
        self.assertEqual([], bed.requests.all(lambda r: r.get("scheme") == "http"),
                         "the stand-in's plain http ports saw no request")
        self.assertEqual(0, bed.record("opened").count())

    # -- history -----------------------------------------------------------------------------
    def test_a_page_back_from_history_hears_its_events_and_gets_its_answers(self):
        page = APP + """<script>
          addEventListener('pageshow', function (e) {
            var c = window.__CASEMENT__;
            c.event.listen('ping', function (ev) {
              bedReport({kind: 'heard', persisted: e.persisted, payload: ev.payload, url: location.href});
            }).then(function () {
              return window.__VELTO_DESKTOP__.getNetworkStatus();
            }).then(function (online) {
              bedReport({kind: 'answered', persisted: e.persisted, online: online, url: location.href});
              return c.event.emit('ping', location.pathname);
            });
          });
          addEventListener('load', function () {
            if (location.pathname === '/en/account/a' && !sessionStorage.getItem('went')) {
              sessionStorage.setItem('went', '1');
              setTimeout(function () { location.href = '/en/account/b'; }, 300);
            }
          });
        </script>"""
        bed = self.start_bed(pages={"en/login": APP + "<script>location.replace('/en/account/a');</script>",
                                    "en/account/a": page,
                                    "en/account/b": page + "<script>setTimeout(function () {"
                                                           " history.back(); }, 600);</script>"})
        bed.reports.wait_for(is_report("heard", payload="/en/account/b"), what="page b hearing its event")
        back = bed.reports.wait_for(lambda r: is_report("heard", payload="/en/account/a")(r) and
                                    bed.reports.count(is_report("heard", payload="/en/account/a")) >= 2,
                                    what="page a, back from history, hearing its event")
        answered = bed.reports.all(is_report("answered"))
        self.assertEqual(["/en/account/a", "/en/account/b", "/en/account/a"],
                         [a["data"]["url"].split("velto.test", 1)[1] for a in answered])
        self.assertTrue(all(a["data"]["online"] is True for a in answered))
        # The window keeps no page in the engine's back/forward cache: it comes back loaded anew.
        self.assertFalse(back["data"]["persisted"])
        # Its load report may come after what it heard.
        bed.reports.wait_for(lambda r: is_load("/en/account/a")(r) and bed.reports.count(is_load("/en/account/a")) == 2,
                             what="page a's second load")

    # -- TLS ---------------------------------------------------------------------------------
    def test_bad_certificates_on_service_subdomains_show_nothing_and_open_nothing(self):
        cases = ["expired", "selfsigned", "wronghost"]
        # The start page sends the window to the next case on each start of the shell.
        bed = self.start_bed(pages={"en/login": APP + """<script>
          var n = Number(localStorage.getItem('case') || 0);
          localStorage.setItem('case', String(n + 1));
          var cases = %s;
          addEventListener('load', function () {
            if (n < cases.length) location.href = 'https://' + cases[n] + '.velto.test/en/account/';
          });
        </script>""" % json.dumps(cases)})
        start = 0
        for number, name in enumerate(cases):
            host = f"{name}.velto.test"
            bed.reports.wait_for(is_load("/en/login"), after=start, what="the start page")
            bed.record("handshakes").wait_for(lambda r: r["host"] == host, what=f"{host}: the refused handshake")
            bed.driver.screenshot(f"tls-{name}", window=True)
            self.assertEqual(0, bed.requests.count(lambda r: host_of(r) == host), f"{host}: no request got through")
            self.assertEqual(0, bed.reports.count(lambda r: r.get("host") == host), f"{host}: nothing shown")
            self.assertEqual(0, bed.record("opened").count(), f"{host}: nothing opened outside")
            bed.driver.assert_shell_alive(bed.shells[-1])
            bed.driver.send_signal(signal.SIGTERM, bed.shells[-1])
            self.assertEqual(0, bed.shells[-1].wait_exit())
            start = bed.reports.count()
            if number + 1 < len(cases):
                bed.start_shell(testcase.Options.shell)
                bed.driver.wait_for_window(bed.shells[-1])

    # -- the web process sandbox -------------------------------------------------------------
    def test_the_web_process_cannot_see_a_file_in_the_users_home(self):
        bed = self.start_bed(pages={"en/login": APP})
        bed.reports.wait_for(is_load("/en/login"))
        secret = os.path.join(bed.env["HOME"], "secret.txt")
        with open(secret, "w") as f:
            f.write("the user's own")
        shell = bed.shells[0].pid
        web = [pid for pid in _descendants(shell) if _comm(pid).startswith("WebKitWebProces")]
        self.assertTrue(web, "the shell's web process is running")
        for pid in web:
            root = f"/proc/{pid}/root"
            self.assertNotEqual(os.readlink(f"/proc/{pid}/ns/mnt"), os.readlink(f"/proc/{shell}/ns/mnt"),
                                "the web process has a file system view of its own")
            self.assertTrue(os.path.isdir(root + "/usr/lib"), "the view holds the system's libraries")
            self.assertFalse(os.path.exists(root + secret), "the file in the user's home is not in the view")
        self.assertTrue(os.path.exists(f"/proc/{shell}/root" + secret), "the shell itself sees it")
        self.assertNotIn("web process sandbox off", bed.shells[0].stderr())


def _comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def _descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


if __name__ == "__main__":
    testcase.main()
