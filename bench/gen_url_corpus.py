#!/usr/bin/env python3
"""Writes a deterministic corpus of realistic URLs, one a line: the web mail
application's own URLs, links found in mail, and URLs of the wider web."""
import random
import sys

rng = random.Random(20261215)

WORDS = ["inbox", "sent", "drafts", "archive", "spam", "trash", "label", "settings", "account",
         "thread", "message", "compose", "search", "contacts", "calendar", "files", "share",
         "news", "blog", "docs", "help", "product", "item", "cart", "checkout", "user", "profile",
         "images", "static", "assets", "api", "v1", "v2", "watch", "article", "2024", "2025",
         "category", "tag", "download", "release", "notes", "wiki", "issues", "pull", "commit"]
LOCALES = ["en", "de", "fr", "pt-BR", "es", "it", "nl", "ja", "zh-CN", "pl"]
SERVICE_HOSTS = ["velto.test", "mail.velto.test", "app.velto.test", "files.velto.test"]
WEB_HOSTS = ["www.example.com", "news.example.org", "shop.example.net", "EXAMPLE.COM",
             "cdn.static-example.com", "docs.example.io", "blog.example.dev", "m.example.co.uk",
             "api.example.com", "login.example-idp.com", "tracking.mailer.example",
             "xn--mnchen-3ya.example", "bücher.example", "例え.テスト", "127.0.0.1",
             "192.168.10.20", "[2001:db8::1]", "localhost"]
PARAMS = ["utm_source", "utm_medium", "utm_campaign", "id", "q", "page", "ref", "lang", "sort",
          "session", "token", "redirect", "view", "filter", "s", "t", "v", "fbclid", "gclid"]


def token(n):
    return "".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789") for _ in range(n))


def path(depth):
    parts = [rng.choice(WORDS) if rng.random() < 0.7 else token(rng.randint(4, 12))
             for _ in range(depth)]
    tail = "/" if rng.random() < 0.2 else ""
    return "/" + "/".join(parts) + tail


def query(count):
    pairs = []
    for _ in range(count):
        value = token(rng.randint(2, 24))
        if rng.random() < 0.1:
            value = "hello%20world+" + token(3)
        pairs.append(rng.choice(PARAMS) + "=" + value)
    return "?" + "&".join(pairs)


def service_url():
    host = rng.choice(SERVICE_HOSTS)
    kind = rng.random()
    if kind < 0.3:
        p = "/%s/account/thread/%s" % (rng.choice(LOCALES), token(16))
    elif kind < 0.5:
        p = "/%s/account/%s" % (rng.choice(LOCALES), rng.choice(["inbox", "sent", "drafts", "archive"]))
    elif kind < 0.6:
        p = "/api/auth/desktop/complete?code=" + token(32)
    elif kind < 0.7:
        p = "/__desktop__/open-external?url=" + "https%3A%2F%2Fwww.example.com%2F" + token(8)
    elif kind < 0.8:
        p = "/%s/login" % rng.choice(LOCALES)
    else:
        p = path(rng.randint(1, 4)) + (query(rng.randint(1, 3)) if rng.random() < 0.5 else "")
    frag = "#" + token(6) if rng.random() < 0.1 else ""
    return "https://" + host + p + frag


def mail_link():
    kind = rng.random()
    if kind < 0.3:
        return "mailto:%s@%s" % (token(8), rng.choice(["example.com", "velto.test", "example.org"]))
    if kind < 0.4:
        return "tel:+%d" % rng.randint(10**9, 10**11)
    if kind < 0.7:
        target = "https%3A%2F%2F" + rng.choice(WEB_HOSTS[:8]).lower() + "%2F" + token(10)
        return "https://tracking.mailer.example/c/%s?u=%s&sig=%s" % (token(20), target, token(40))
    return "https://%s/unsubscribe?list=%s&email=%s%%40example.com" % (
        rng.choice(WEB_HOSTS[:8]).lower(), token(10), token(8))


def web_url():
    scheme = "https" if rng.random() < 0.85 else "http"
    host = rng.choice(WEB_HOSTS)
    port = ":%d" % rng.choice([8080, 8443, 3000]) if rng.random() < 0.05 else ""
    p = path(rng.randint(0, 6)) if rng.random() < 0.95 else ""
    q = query(rng.randint(1, 6)) if rng.random() < 0.4 else ""
    f = "#" + rng.choice(WORDS) if rng.random() < 0.15 else ""
    kind = rng.random()
    if kind < 0.02:
        return "data:text/plain;base64," + token(24)
    if kind < 0.03:
        return "file:///home/%s/Downloads/%s.pdf" % (token(6), token(8))
    if kind < 0.05:
        return "%s://%s:%s@%s%s" % (scheme, token(5), token(8), host, p)
    if kind < 0.07:
        return "%s://%s%s/./%s/../%s" % (scheme, host, port, token(4), token(6))
    return scheme + "://" + host + port + p + q + f


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
    lines = []
    for i in range(count):
        r = rng.random()
        lines.append(service_url() if r < 0.35 else mail_link() if r < 0.55 else web_url())
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
