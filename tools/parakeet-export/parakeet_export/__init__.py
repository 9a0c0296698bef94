"""Converts NVIDIA's Parakeet TDT 0.6b v3 weights into the ONNX graphs Orvanta loads."""

# Bumped whenever the output folder changes in a way that needs a fresh conversion.
FORMAT_VERSION = 3

MODEL_ID = "nvidia/parakeet-tdt-0.6b-v3"
MODEL_REVISION = "541d1f99c6b0c3cd0b11a95167540bb8edefd82b"
MODEL_URL = f"https://huggingface.co/{MODEL_ID}"
TOKENS_SHA256 = "d58544679ea4bc6ac563d1f545eb7d474bd6cfa467f0a6e2c1dc1c7d37e3c35d"
