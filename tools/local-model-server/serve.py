"""A small model server for this machine that speaks the OpenAI chat protocol.

It loads one instruction-tuned causal language model by its hub name with
transformers and answers:

  GET  /v1/models            the one model, as {"object": "list", "data": [...]}
  POST /v1/chat/completions  one completion of the messages, greedy unless a
                             temperature is given; "finish_reason" is "length"
                             when the token limit cut the answer off

It listens on a loopback address only and serves one request at a time.
"""

import argparse
import ipaddress
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, HTTPServer

DEFAULT_MAX_TOKENS = 256
MAX_BODY_BYTES = 16 * 1024 * 1024


def is_loopback(host):
    if host == "localhost":
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


class ChatModel:
    def __init__(self, name, threads):
        import torch
        from transformers import AutoModelForCausalLM, AutoTokenizer

        torch.set_num_threads(threads)
        self.name = name
        self.tokenizer = AutoTokenizer.from_pretrained(name)
        self.model = AutoModelForCausalLM.from_pretrained(name)
        self.model.eval()
        self.lock = threading.Lock()

    def complete(self, messages, max_tokens, temperature):
        import torch

        prompt = self.tokenizer.apply_chat_template(messages, add_generation_prompt=True, return_tensors="pt",
                                                    return_dict=True)
        options = {"max_new_tokens": max_tokens, "pad_token_id": self.tokenizer.eos_token_id}
        if temperature:
            options.update(do_sample=True, temperature=temperature)
        else:
            options.update(do_sample=False)
        with self.lock, torch.inference_mode():
            output = self.model.generate(**prompt, **options)
        new_tokens = output[0][prompt["input_ids"].shape[1]:]
        text = self.tokenizer.decode(new_tokens, skip_special_tokens=True)
        ended = len(new_tokens) > 0 and new_tokens[-1].item() == self.tokenizer.eos_token_id
        finish = "stop" if ended or len(new_tokens) < max_tokens else "length"
        return text, finish, int(prompt["input_ids"].shape[1]), int(len(new_tokens))


def make_handler(model):
    class Handler(BaseHTTPRequestHandler):
        def log_message(self, format, *args):  # the user's words stay out of the server's output
            pass

        def send_json(self, status, document):
            body = json.dumps(document).encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def fail(self, status, message):
            self.send_json(status, {"error": {"message": message, "code": status}})

        def do_GET(self):
            if self.path.rstrip("/") != "/v1/models":
                return self.fail(404, "not found")
            self.send_json(200, {"object": "list",
                                 "data": [{"id": model.name, "object": "model", "owned_by": "local"}]})

        def do_POST(self):
            if self.path.rstrip("/") != "/v1/chat/completions":
                return self.fail(404, "not found")
            length = int(self.headers.get("Content-Length") or 0)
            if length <= 0 or length > MAX_BODY_BYTES:
                return self.fail(400, "a request body of up to 16 MB is needed")
            try:
                request = json.loads(self.rfile.read(length))
                messages = [{"role": m["role"], "content": m["content"]} for m in request["messages"]]
            except (ValueError, KeyError, TypeError):
                return self.fail(400, "the body is not a chat request")
            if request.get("model") not in (None, model.name):
                return self.fail(404, "no model " + str(request.get("model")))
            max_tokens = int(request.get("max_tokens") or DEFAULT_MAX_TOKENS)
            text, finish, prompt_tokens, completion_tokens = model.complete(messages, max_tokens,
                                                                            request.get("temperature"))
            self.send_json(200, {
                "id": "local-%d" % int(time.time() * 1000),
                "object": "chat.completion",
                "model": model.name,
                "choices": [{"index": 0, "message": {"role": "assistant", "content": text},
                             "finish_reason": finish}],
                "usage": {"prompt_tokens": prompt_tokens, "completion_tokens": completion_tokens,
                          "total_tokens": prompt_tokens + completion_tokens},
            })

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--model", default="HuggingFaceTB/SmolLM2-135M-Instruct")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=11434)
    parser.add_argument("--ready-file", help="written with the address once the server answers")
    parser.add_argument("--threads", type=int, default=2, help="threads of the model's arithmetic")
    arguments = parser.parse_args()
    if not is_loopback(arguments.host):
        sys.exit("serve.py listens on loopback addresses only, not " + arguments.host)
    model = ChatModel(arguments.model, arguments.threads)
    server = HTTPServer((arguments.host, arguments.port), make_handler(model))
    address = "http://%s:%d/v1" % (arguments.host, server.server_address[1])
    if arguments.ready_file:
        with open(arguments.ready_file, "w") as ready:
            ready.write(address + "\n")
    print("serving " + arguments.model + " at " + address, file=sys.stderr, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
