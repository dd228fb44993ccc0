"""A file that the build makes, written whole or not at all: to a temporary
name, then renamed over the old one; left as it is where it would not change,
so that what depends on it is not made again."""

import os


def write_generated(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)
