# A loopback FTP server for the tests: "user" may write everywhere, "reader" may only read.
# Prints its port, then serves until killed.
import sys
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
handler.authorizer = auth
handler.banner = "test server ready"
handler.auth_failed_timeout = 0.01
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
