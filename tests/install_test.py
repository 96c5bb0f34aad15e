#!/usr/bin/env python3
"""factchat as `cmake --install` leaves it, in a scratch prefix.

Installs the build tree into a temporary prefix and checks what lands where, then
runs the installed program in empty directories: it must learn with the lexicon
installed beside it, also when started through a symbolic link or from a copy of
the prefix moved elsewhere, and say in one line that nothing can be learnt when
the installed lexicon is gone too.

Usage: install_test.py CMAKE BUILD_DIRECTORY SOURCE_DIRECTORY VERSION
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE = BUILD = SOURCE = VERSION = ""

CONVERSATION = b"anna\njohn is happy .\nwho is happy ?\nbye .\n"
LEARNT = b">>>>john    is    happy  \n>>"
NOT_LEARNT = b">>>>I don't know\n>>"

# Every file an installation holds, and nothing else.
LAYOUT = [
    "bin/factchat",
    "bin/factchat-export",
    "share/doc/factchat/LICENSE",
    "share/doc/factchat/README.data.md",
    "share/doc/factchat/README.md",
    "share/doc/factchat/changelog.gz",
    "share/doc/factchat/copyright",
    "share/doc/factchat/memory.svg",
    "share/factchat/forms.ia",
    "share/factchat/tags.ia",
    "share/factchat/verbs.ia",
    "share/man/man1/factchat-export.1.gz",
    "share/man/man1/factchat.1.gz",
]


def files_under(root):
    names = []
    for directory, _, files in os.walk(root):
        for name in files:
            names.append(os.path.relpath(os.path.join(directory, name), root))
    return sorted(names)


def relative_links(markdown_file):
    """The targets of the Markdown links and images in a file that are paths
    relative to it (no URL, no anchor in the same file)."""
    with open(markdown_file, encoding="utf-8") as text:
        targets = re.findall(r"\]\(([^)\s]+)\)", text.read())
    return [target.split("#")[0] for target in targets
            if not re.match(r"[a-z]+:", target) and not target.startswith("#")]


def converse(program, directory, typed=CONVERSATION, *arguments):
    """Runs `program` with `arguments` on what is typed, in `directory`; gives the run."""
    return subprocess.run([program, *arguments], input=typed, cwd=directory,
                          capture_output=True, timeout=30)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="factchat-install-")
        cls.prefix = os.path.join(cls.scratch, "prefix")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", cls.prefix],
                       check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def empty_directory(self, name):
        path = os.path.join(self.scratch, name)
        os.makedirs(path)
        return path

    def prefix_without(self, name, data):
        """A copy of the prefix, named `name`, without its installed data file `data`;
        gives the copy's program and the path of the file removed."""
        bare = os.path.join(self.scratch, name)
        shutil.copytree(self.prefix, bare, symlinks=True)
        removed = os.path.join(bare, "share/factchat", data)
        os.remove(removed)
        return os.path.join(bare, "bin/factchat"), removed

    def test_every_file_lands_in_its_place(self):
        self.assertEqual(files_under(self.prefix), LAYOUT)
        for program in ("bin/factchat", "bin/factchat-export"):
            self.assertTrue(os.access(os.path.join(self.prefix, program), os.X_OK), program)
        for data in ("verbs.ia", "forms.ia", "tags.ia"):
            with open(os.path.join(SOURCE, "data", data), "rb") as shipped, \
                    open(os.path.join(self.prefix, "share/factchat", data), "rb") as installed:
                self.assertEqual(installed.read(), shipped.read(), data)

    def test_versions_agree(self):
        for program in ("factchat", "factchat-export"):
            run = subprocess.run([os.path.join(self.prefix, "bin", program), "--version"],
                                 capture_output=True, timeout=30)
            self.assertEqual((run.returncode, run.stdout, run.stderr),
                             (0, f"{program} {VERSION}\n".encode(), b""))
        for page in ("factchat.1.gz", "factchat-export.1.gz"):
            with gzip.open(os.path.join(self.prefix, "share/man/man1", page)) as text:
                header = [line for line in text.read().decode().splitlines()
                          if line.startswith(".TH ")]
            self.assertEqual(len(header), 1, page)
            self.assertIn(f'"factchat {VERSION}"', header[0], page)
        with gzip.open(os.path.join(self.prefix, "share/doc/factchat/changelog.gz")) as text:
            self.assertTrue(text.readline().decode().startswith(f"factchat ({VERSION}) "))

    def test_every_link_of_the_documents_leads_to_a_file(self):
        # The sources' README links to files of the sources; the installed one to
        # files installed beside it.
        documents = os.path.join(self.prefix, "share/doc/factchat")
        for markdown in (os.path.join(SOURCE, "README.md"), os.path.join(SOURCE, "data/README.md"),
                         os.path.join(documents, "README.md"),
                         os.path.join(documents, "README.data.md")):
            for target in relative_links(markdown):
                path = os.path.join(os.path.dirname(markdown), target)
                self.assertTrue(os.path.isfile(path), f"{markdown} links to {target}")
        self.assertIn("README.data.md", relative_links(os.path.join(documents, "README.md")))

    def test_manual_pages_render_without_complaint(self):
        if shutil.which("man") is None:
            self.skipTest("man is not installed")
        for page in ("factchat.1.gz", "factchat-export.1.gz"):
            run = subprocess.run(["man", "--warnings", "-l",
                                  os.path.join(self.prefix, "share/man/man1", page)],
                                 capture_output=True, timeout=60,
                                 env=dict(os.environ, MANWIDTH="80", MAN_DISABLE_SECCOMP="1"))
            self.assertEqual(run.returncode, 0, page)
            self.assertEqual(run.stderr, b"", page)
            self.assertIn(b"EXIT STATUS", run.stdout, page)

    def test_help_and_manual_page_name_the_same_options_and_statuses(self):
        if shutil.which("man") is None:
            self.skipTest("man is not installed")
        help_text = subprocess.run([os.path.join(self.prefix, "bin/factchat"), "--help"],
                                   capture_output=True, timeout=30, check=True).stdout.decode()
        page = subprocess.run(["man", "-l", os.path.join(self.prefix, "share/man/man1/factchat.1.gz")],
                              capture_output=True, timeout=60, check=True,
                              env=dict(os.environ, MANWIDTH="80", MAN_DISABLE_SECCOMP="1",
                                       MANROFFOPT="-c", GROFF_NO_SGR="1")).stdout.decode()
        page = re.sub(r".\x08", "", page)  # the overstrikes of bold and underline

        def section(text, heading, end):
            return text[text.index(heading) : text.index(end, text.index(heading))]

        def options(lines, indent):
            # The options a list names: each word starting with "-" on the lines that
            # start with one at `indent`.
            found = set()
            for line in lines.splitlines():
                if line.startswith(" " * indent + "-"):
                    found.update(re.findall(r"(?<![\w-])(--?[a-z]+|-[A-Z])\b", line))
            return found

        help_options = options(section(help_text, "Options:", "\n\n"), 2)
        self.assertIn("--plain", help_options)
        self.assertEqual(options(section(page, "OPTIONS", "SENTENCES"), 7), help_options)
        help_statuses = re.findall(r"^  ([0-9]+)  ", section(help_text, "Exit statuses:", "\n\n"),
                                   re.M)
        page_statuses = re.findall(r"^       ([0-9]+)  ", section(page, "EXIT STATUS", "FILES"), re.M)
        self.assertEqual(page_statuses, help_statuses)
        self.assertIn("4", help_statuses)

    def test_learns_with_the_installed_lexicon_from_anywhere(self):
        program = os.path.join(self.prefix, "bin/factchat")
        # Started through a symbolic link in a directory of its own.
        links = self.empty_directory("links")
        link = os.path.join(links, "chat")
        os.symlink(program, link)
        # From a copy of the whole prefix, the original gone.
        moved = os.path.join(self.scratch, "moved")
        shutil.copytree(self.prefix, moved, symlinks=True)
        for name, started in (("direct", program), ("linked", link),
                              ("moved", os.path.join(moved, "bin/factchat"))):
            directory = self.empty_directory("talk-" + name)
            run = converse(started, directory)
            self.assertEqual(run.returncode, 1, name)
            self.assertEqual(run.stderr, b"", name)
            self.assertTrue(run.stdout.endswith(LEARNT), (name, run.stdout))
            self.assertNotIn("verbs.ia", os.listdir(directory), name)
            with open(os.path.join(directory, "memory.ia"), "rb") as memory:
                self.assertIn(b"john", memory.read(), name)

    def test_reads_english_with_the_installed_data_and_says_so_without_it(self):
        # Questions read as English meet the verbs in other forms through forms.ia;
        # without it, verbs meet only in the forms typed. Statements are cut by their
        # grammar with tags.ia; without it, at their first listed verb, as without
        # --natural: "match" ends the subject, and the question read as English finds
        # it so. Without either, one line says so.
        cases = [
            ("forms.ia", b"anna\nsara likes jazz .\ndoes sara like jazz ?\nbye .\n",
             b">>>>sara    likes    jazz  \n>>", b">>>>I don't know\n>>"),
            ("tags.ia", b"anna\nthe match starts at noon .\nwhen does the match start ?\nbye .\n",
             b">>>>the  match    starts    at  noon  \n>>",
             b">>>>the    match  starts    at  noon  \n>>"),
        ]
        program = os.path.join(self.prefix, "bin/factchat")
        for data, typed, with_data, without_data in cases:
            with self.subTest(data=data):
                run = converse(program, self.empty_directory("talk-" + data), typed, "--natural")
                self.assertEqual((run.returncode, run.stderr), (1, b""))
                self.assertTrue(run.stdout.endswith(with_data), run.stdout)
                bare, removed = self.prefix_without("bare-" + data, data)
                run = converse(bare, self.empty_directory("talk-bare-" + data), typed, "--natural")
                self.assertEqual(run.returncode, 1)
                self.assertTrue(run.stdout.endswith(without_data), run.stdout)
                self.assertEqual(run.stderr.count(b"\n"), 1, run.stderr)
                self.assertIn(removed.encode(), run.stderr)

    def test_says_so_in_one_line_when_no_lexicon_is_anywhere(self):
        bare, removed = self.prefix_without("bare", "verbs.ia")
        run = converse(bare, self.empty_directory("talk-bare"))
        self.assertEqual(run.returncode, 1)
        self.assertTrue(run.stdout.endswith(NOT_LEARNT), run.stdout)
        self.assertEqual(run.stderr.count(b"\n"), 1, run.stderr)
        self.assertTrue(run.stderr.endswith(b"\n"), run.stderr)
        self.assertIn(b"no statement can be learnt", run.stderr)
        self.assertIn(removed.encode(), run.stderr)


if __name__ == "__main__":
    CMAKE, BUILD, SOURCE, VERSION = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main(verbosity=2)
