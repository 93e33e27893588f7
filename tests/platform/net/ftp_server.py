# A loopback FTP server for the tests: "user" may write everywhere, "reader" may only read.
# With a third argument "tls" it offers explicit TLS with a self-signed certificate that no
# client trusts. Prints its port, then serves until killed.
import os
import sys
import tempfile
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
import logging

logging.basicConfig(level=logging.CRITICAL)
root, password = sys.argv[1], sys.argv[2]
auth = DummyAuthorizer()
auth.add_user("user", password, root, perm="elradfmwMT")
auth.add_user("reader", password, root, perm="elr")
handler = FTPHandler
if len(sys.argv) > 3 and sys.argv[3] == "tls":
    from OpenSSL import crypto
    from pyftpdlib.handlers import TLS_FTPHandler
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(0)
    cert.gmtime_adj_notAfter(3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.sign(key, "sha256")
    fd, pem = tempfile.mkstemp(suffix=".pem")
    with os.fdopen(fd, "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    handler = TLS_FTPHandler
    handler.certfile = pem
    # The context reads the file now, so it need not outlive the start.
    handler.ssl_context = handler.get_ssl_context()
    os.remove(pem)
handler.authorizer = auth
handler.banner = "test server ready"
handler.auth_failed_timeout = 0.01
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
