"""The demo as shipped is the demo as described: the committed page files are
what scripts/make_demo_pages.py writes (so a text edited in the script is
never left out of the pages, nor a page edited by hand lost at the next
run), and the README's sample of `kivo --pages` on the demo shows the pages
the door really lists."""

import os
import re
import subprocess
import sys
import tempfile

import door_harness as h

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def page_files(directory):
    return sorted(n for n in os.listdir(directory) if re.fullmatch(r"\d+\.dat", n))


def pages_match_their_script(demo_dir):
    with tempfile.TemporaryDirectory(prefix="kivo-pages-") as made:
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_demo_pages.py"), made],
                       check=True, capture_output=True)
        h.check(page_files(made) == page_files(demo_dir),
                f"the script writes {page_files(made)}, the demo has {page_files(demo_dir)}")
        for name in page_files(made):
            with open(os.path.join(made, name), "rb") as a, \
                    open(os.path.join(demo_dir, name), "rb") as b:
                h.check(a.read() == b.read(),
                        f"demo/{name} is not what scripts/make_demo_pages.py writes")


def readme_listing_matches(kivo, demo_dir):
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    block = re.search(r"```sh\nkivo --pages \[DIR\]\n```\n.*?\n```\n(.*?)```", readme, re.S)
    h.check(block is not None, "README: no sample of kivo --pages")
    sample = [line for line in block.group(1).split("\n") if line.strip() not in ("", "...")]
    listed = subprocess.run([kivo, "--pages", demo_dir], capture_output=True, check=True,
                            text=True).stdout.split("\n")
    for line in sample:
        h.check(line in listed, f"README's kivo --pages sample line {line!r} is not what the "
                f"door lists for the demo:\n" + "\n".join(listed))


def test(kivo, demo_dir):
    pages_match_their_script(demo_dir)
    readme_listing_matches(kivo, demo_dir)


if __name__ == "__main__":
    sys.exit(h.main(test))
