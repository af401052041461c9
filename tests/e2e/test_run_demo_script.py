"""The README's run command builds the door alone before it starts the demo:
scripts/run-demo.sh, run from a copy of the scripts with cmake and the
package set-up replaced by recorders, asks cmake to build the kivo target
only, then starts that door on the demo in local mode."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

import door_harness as h

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Notes each call's arguments; a build writes a door that notes how it ran.
FAKE_CMAKE = """#!/bin/sh
echo "$*" >> "$CMAKE_LOG"
if [ "$1" = "--build" ]; then
  printf '#!/bin/sh\\necho "$(pwd) $*" > "$DOOR_LOG"\\n' > "$2/kivo"
  chmod +x "$2/kivo"
fi
"""


def executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def test(kivo, demo_dir):
    work = tempfile.mkdtemp(prefix="kivo-run-demo-")
    try:
        root = os.path.join(work, "repo")
        os.makedirs(os.path.join(root, "scripts"))
        os.makedirs(os.path.join(root, "demo"))
        for name in os.listdir(os.path.join(ROOT, "scripts")):
            if name.endswith(".sh") and name != "setup.sh":
                shutil.copy2(os.path.join(ROOT, "scripts", name), os.path.join(root, "scripts"))
        executable(os.path.join(root, "scripts", "setup.sh"), "#!/bin/sh\nexit 0\n")
        bin_dir = os.path.join(work, "bin")
        os.makedirs(bin_dir)
        executable(os.path.join(bin_dir, "cmake"), FAKE_CMAKE)
        build_dir = os.path.join(work, "build")
        os.makedirs(build_dir)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"],
                   BUILD_DIR=build_dir, CMAKE_LOG=os.path.join(work, "cmake.log"),
                   DOOR_LOG=os.path.join(work, "door.log"))

        done = subprocess.run([os.path.join(root, "scripts", "run-demo.sh")], env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=60)
        h.check(done.returncode == 0, f"run-demo.sh failed: {done.stderr}")

        with open(env["CMAKE_LOG"]) as f:
            calls = f.read().splitlines()
        builds = [c for c in calls if c.startswith("--build")]
        h.check(builds, f"no build asked for: {calls}")
        for call in builds:
            words = call.split()
            h.check("--target" in words and words[words.index("--target") + 1:] == ["kivo"],
                    f"a build of more than the door: cmake {call}")
        with open(env["DOOR_LOG"]) as f:
            ran = f.read().strip()
        h.check(ran == os.path.join(root, "demo") + " kivo.cfg LOCAL", f"door ran as: {ran}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(h.main(test))
