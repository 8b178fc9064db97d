"""A throwaway certificate authority and the stand-in service's certificate, made with openssl."""
import os
import subprocess

SERVER_NAMES = ("velto.test", "*.velto.test", "other.test", "localhost")
SERVER_ADDRESSES = ("127.0.0.1", "::1")
# Service subdomains whose certificate no client may accept, each served with its own.
BAD_TLS_HOSTS = ("expired.velto.test", "selfsigned.velto.test", "wronghost.velto.test")


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(folder):
    """Writes ca.crt, server.crt and server.key into `folder`; returns their paths."""
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    _openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.crt", "-days", "2",
             "-subj", "/CN=Velto test bed CA",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    _openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr",
             "-subj", "/CN=velto.test", cwd=folder)
    san = ",".join([f"DNS:{n}" for n in SERVER_NAMES] + [f"IP:{a}" for a in SERVER_ADDRESSES])
    with open(os.path.join(folder, "server.ext"), "w") as f:
        f.write(f"subjectAltName={san}\n"
                "basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=serverAuth\n")
    _openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
             "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.crt",
             cwd=folder)
    return tuple(os.path.join(folder, n) for n in ("ca.crt", "server.crt", "server.key"))


def make_bad_certificates(folder):
    """Certificates for BAD_TLS_HOSTS, after make_certificates() made the CA in `folder`:
    one expired a day ago, one self-signed, one (signed by the CA) for another host only.
    Returns {host: (cert, key)}."""
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    made = {}
    for host in BAD_TLS_HOSTS:
        name = host.split(".")[0]
        key, cert = f"{name}.key", f"{name}.crt"
        ext = f"{name}.ext"
        with open(os.path.join(folder, ext), "w") as f:
            served_name = "other.test" if name == "wronghost" else host
            f.write(f"subjectAltName=DNS:{served_name}\nextendedKeyUsage=serverAuth\n")
        if name == "selfsigned":
            _openssl("req", "-x509", *ec, "-keyout", key, "-out", cert, "-days", "2",
                     "-subj", f"/CN={host}", "-addext", f"subjectAltName=DNS:{host}", cwd=folder)
        else:
            _openssl("req", *ec, "-keyout", key, "-out", f"{name}.csr", "-subj", f"/CN={served_name}",
                     cwd=folder)
            _openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                     "-CAcreateserial", "-days", "-1" if name == "expired" else "2",
                     "-extfile", ext, "-out", cert, cwd=folder)
        made[host] = (os.path.join(folder, cert), os.path.join(folder, key))
    return made
