#pragma once
// The python script of the test cloud service (see cloud_service.h).

namespace cloudtest {

// argv: certificate, key. Prints "<http port> <https port>".
// Configuration members (POST /_config, all optional):
//   users {name: password}, keys [key]     accepted logins (default collaudo/secret, key KEY)
//   token                                  the token handed out (default "tok-1")
//   null_text                              look-up reply for an unknown thing (default "null")
//   status                                 status of generated things (default "ACTIVE")
//   generate_data, generate_family         wrap the generated thing in "data" / add "family"
//   things [thing]                         things registered from the start
//   raw {"METHOD /path": [status, text]}   fixed replies, checked first
//   delay {"METHOD /path": seconds}        silence before replying
//   trickle {"METHOD /path": seconds}      reply body one byte per interval
//   redirect {"METHOD /path": location}    answer 307 with that location
inline constexpr const char* kCloudServiceScript = R"PY(
import json, ssl, sys, threading, time

def dumps(value):
    # The service answers in compact JSON: "status":401, no blanks.
    return json.dumps(value, separators=(",", ":"))
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
state = {}

def reset(config):
    state.clear()
    state["config"] = config
    state["log"] = []
    state["things"] = {t["resourceId"]: dict(t) for t in config.get("things", [])}
    state["next"] = 1

reset({})

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, text, trickle=0):
        data = text.encode("latin-1") if isinstance(text, str) else text
        self.send_response(status)
        self.send_header("Content-Type", "application/json;charset=UTF-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if trickle:
            for i in range(len(data)):
                self.wfile.write(data[i:i + 1])
                self.wfile.flush()
                time.sleep(trickle)
        else:
            self.wfile.write(data)

    def handle_any(self, method):
        length = int(self.headers.get("Content-Length", 0) or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        path = self.path
        if path == "/_config":
            with lock:
                reset(json.loads(body))
            return self.reply(200, "{}")
        if path == "/_log":
            with lock:
                return self.reply(200, dumps(state["log"]))
        key = method + " " + path
        with lock:
            config = state["config"]
            state["log"].append({"method": method, "path": path, "body": body,
                                 "headers": {k.lower(): v for k, v in self.headers.items()}})
        if key in config.get("delay", {}):
            time.sleep(config["delay"][key])
        if key in config.get("redirect", {}):
            self.send_response(307)
            self.send_header("Location", config["redirect"][key])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        trickle = config.get("trickle", {}).get(key, 0)
        if key in config.get("raw", {}):
            status, text = config["raw"][key]
            return self.reply(status, text.encode("latin-1"), trickle)
        status, text = self.serve(method, path, body, config)
        self.reply(status, text, trickle)

    def serve(self, method, path, body, config):
        token = config.get("token", "tok-1")
        if method == "POST" and path == "/auth":
            q = json.loads(body)
            if config.get("users", {"collaudo": "secret"}).get(q.get("username")) == q.get("password"):
                return 200, dumps({"token": token})
            return 401, dumps({"status": 401, "error": "Unauthorized"})
        if method == "POST" and path == "/auth/key":
            if json.loads(body).get("key") in config.get("keys", ["KEY"]):
                return 200, dumps({"token": token})
            return 401, dumps({"status": 401, "error": "Unauthorized"})
        if self.headers.get("X-Auth-Token") != token:
            return 401, dumps({"status": 401})
        things = state["things"]
        if method == "GET" and path.startswith("/things/byresourceid/"):
            rid = path.rsplit("/", 1)[1]
            if rid in things:
                return 200, dumps({"data": things[rid]})
            return 200, config.get("null_text", "null")
        if method == "POST" and path.startswith("/things/generate/"):
            q = json.loads(body)
            for t in things.values():
                if t["clientId"] == q["clientId"] and t["resourceId"] != q["resourceId"]:
                    return 500, dumps({"status": 500, "message": "Client ID already in use"})
            with lock:
                thing = dict(q, id="thing-%d" % state["next"], status=config.get("status", "ACTIVE"))
                state["next"] += 1
                things[q["resourceId"]] = thing
            out = dict(thing)
            if config.get("generate_family"):
                out["family"] = {"applicationId": path.rsplit("/", 1)[1]}
            return 200, dumps({"data": out} if config.get("generate_data") else out)
        if method == "DELETE" and path.startswith("/things/"):
            tid = path.rsplit("/", 1)[1]
            for rid, t in list(things.items()):
                if t["id"] == tid:
                    del things[rid]
                    return 200, ""
            return 404, dumps({"status": 404, "error": "Not Found"})
        return 404, dumps({"status": 404})

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_DELETE(self):
        self.handle_any("DELETE")

class Server(ThreadingHTTPServer):
    daemon_threads = True
    def handle_error(self, request, client_address):
        pass

plain = Server(("127.0.0.1", 0), Handler)
secure = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
secure.socket = context.wrap_socket(secure.socket, server_side=True)
threading.Thread(target=secure.serve_forever, daemon=True).start()
print(plain.server_address[1], secure.server_address[1], flush=True)
plain.serve_forever()
)PY";

} // namespace cloudtest
