#!/usr/bin/env python3
"""factchat at a terminal and away from one.

Drives the real executable in pseudo-terminals: a person who types through the
line editor (fixing a typo with Left, recalling lines with Up, ending with Ctrl-D,
interrupting), a whole dialogue typed at the terminal, which must store what the
same lines store on pipes and show what they print there, and runs where only one
side is a terminal, which must read and write exactly the bytes of a run on plain
pipes and write no history.

Usage: terminal_test.py FACTCHAT_BINARY VERBS_FILE [TEST_NAME...]
"""
import fcntl
import math
import os
import resource
import re
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty
import unittest

BINARY = ""
VERBS = ""
HISTORY = ".factchat_history"
COLUMNS = 250  # wide enough that the banner does not wrap
ROWS = 60
WAIT = 10.0  # seconds to wait for any one expected reply
READING_WAIT = 120.0  # seconds to wait for a large reading (sanitizer builds are slow)

# The number of the read system call, as /proc/PID/syscall shows it.
READ_SYSCALL = {"x86_64": "0", "aarch64": "63", "riscv64": "63"}[os.uname().machine]

LEFT, UP, HOME, BACKSPACE = b"\x1b[D", b"\x1b[A", b"\x1b[H", b"\x7f"
CTRL_BACKSLASH = b"\x1c"
CTRL_C, CTRL_D, CTRL_E, ENTER = b"\x03", b"\x04", b"\x05", b"\r"


class Screen:
    """The text a terminal shows for the bytes written to it: enough of a terminal
    for a line editor's cursor moves. Fails on any control it does not know, so
    that nothing the program sends goes unchecked. A tab is kept as one cell
    holding a tab, so that a text compares the same wherever on a line it lands."""

    def __init__(self):
        self.lines = [[]]
        self.row = 0
        self.column = 0

    def _line(self):
        while len(self.lines) <= self.row:
            self.lines.append([])
        line = self.lines[self.row]
        while len(line) < self.column:
            line.append(" ")
        return line

    def _put(self, char):
        line = self._line()
        if self.column < len(line):
            line[self.column] = char
        else:
            line.append(char)
        self.column += 1

    def feed(self, data):
        text = data.decode("utf-8", errors="replace")
        i = 0
        while i < len(text):
            char = text[i]
            if char == "\x1b":
                match = re.match(r"\x1b\[([?0-9;]*)([A-Za-z@])", text[i:])
                if match is None:
                    match = re.match(r"\x1b[=>]", text[i:])
                    if match is None:
                        raise AssertionError("unknown escape %r" % text[i : i + 8])
                    i += match.end()
                    continue
                self._control(match.group(1), match.group(2))
                i += match.end()
                continue
            if char == "\r":
                self.column = 0
            elif char == "\n":
                self.row += 1
            elif char == "\b":
                self.column = max(0, self.column - 1)
            elif char == "\a":
                pass
            elif char == "\t":
                self._put(char)
            elif ord(char) < 0x20:
                raise AssertionError("unknown control %r" % char)
            else:
                self._put(char)
            i += 1

    def _control(self, arguments, final):
        count = int(arguments) if arguments.isdigit() else 1
        line = self._line()
        if final == "G":
            self.column = count - 1
        elif final == "C":
            self.column += count
        elif final == "D":
            self.column = max(0, self.column - count)
        elif final == "A":
            self.row = max(0, self.row - count)
        elif final == "B":
            self.row += count
        elif final == "K":
            del line[self.column :]
        elif final == "J":
            del line[self.column :]
            del self.lines[self.row + 1 :]
        elif final == "@":
            line[self.column : self.column] = [" "] * count
        elif final == "P":
            del line[self.column : self.column + count]
        elif final in "hlm":  # modes and colours change nothing visible here
            pass
        else:
            raise AssertionError("unknown control sequence %r%r" % (arguments, final))

    def text(self):
        """The lines down to the one the cursor is on."""
        while len(self.lines) <= self.row:
            self.lines.append([])
        return ["".join(line) for line in self.lines]


class Person:
    """factchat run in a pseudo-terminal on both standard input and output, as a
    person starts it from a shell. The test keeps the terminal's own end open too,
    to see whether the program is waiting for keys."""

    def __init__(self, directory, arguments=(), environment=None):
        self.master, self.terminal = os.openpty()
        self.pid = os.fork()
        if self.pid == 0:
            # The child never returns into the test: should anything before or in
            # the exec fail, it ends at once instead of running the tests again.
            try:
                os.setsid()
                fcntl.ioctl(self.terminal, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.terminal, fd)
                os.chdir(directory)
                os.environ.pop("NO_COLOR", None)
                os.environ["TERM"] = "xterm"
                os.environ.update(environment or {})
                os.execv(BINARY, [BINARY] + list(arguments))
            finally:
                os._exit(127)
        self.resize(COLUMNS)
        self.output = b""
        self.mark = 0
        self.status = None
        self.peak_kb = None  # the most memory the process held, once it has ended

    def resize(self, columns):
        """Changes the window size, as a person does; the program gets SIGWINCH."""
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, columns, 0, 0))

    def _read(self, timeout):
        """Reads what the program wrote; False once nothing more can come."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            self.output += os.read(self.master, 65536)
            return True
        return self.status is None

    def _waiting_for_keys(self):
        """True when the program sleeps in a read of standard input with the
        terminal in the editor's mode (not line mode) and every key typed so far
        taken: the keys typed next reach the editor, and the terminal does not echo
        them itself. The read is looked at first: a program asleep in it stays so
        until keys come, so the mode and the queue seen afterwards are those of
        that read. (Sleeping is not enough: a write can sleep too.)"""
        with open("/proc/%d/syscall" % self.pid) as syscall:
            if syscall.read().split()[:2] != [READ_SYSCALL, "0x0"]:
                return False
        if termios.tcgetattr(self.terminal)[3] & termios.ICANON:
            return False
        unread = struct.unpack("i", fcntl.ioctl(self.terminal, termios.FIONREAD, b"\0" * 4))[0]
        return unread == 0

    def wait_for(self, text, timeout=WAIT):
        """Reads until `text` appears in what was written since the last wait."""
        wanted = text.encode()
        deadline = time.monotonic() + timeout
        while wanted not in self.output[self.mark :]:
            if time.monotonic() > deadline or not self._read(0.1):
                raise AssertionError(
                    "waited for %r; the terminal shows:\n%s"
                    % (text, "\n".join(self.screen()))
                )
        self.mark = self.output.index(wanted, self.mark) + len(wanted)

    def wait_for_process(self, name):
        """Waits until a process called `name` runs in the program's process group."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            for entry in os.listdir("/proc"):
                try:
                    if entry.isdigit() and os.getpgid(int(entry)) == self.pid:
                        with open("/proc/%s/comm" % entry) as comm:
                            if comm.read().strip() == name:
                                return
                except OSError:
                    pass  # the process ended meanwhile
            self._read(0.01)
        raise AssertionError("no %s process started" % name)

    def type(self, keys, then_wait_for=None, timeout=WAIT):
        """Types `keys` once the editor reads them (see _waiting_for_keys)."""
        deadline = time.monotonic() + WAIT
        while not self._waiting_for_keys():
            if time.monotonic() > deadline:
                raise AssertionError("the program did not wait for keys")
            self._read(0.002)
        if then_wait_for is not None:
            # What the program wrote before it waited for these keys is no answer
            # to them: an empty line's "\r\n" must not be found in the lines before.
            while self._read(0) and select.select([self.master], [], [], 0)[0]:
                pass
            self.mark = len(self.output)
        os.write(self.master, keys)
        if then_wait_for is not None:
            self.wait_for(then_wait_for, timeout)

    def enter(self, keys, reply="", timeout=WAIT):
        """Types `keys` and Enter, and waits for `reply` and the next prompt. The
        line end comes first: the editor redraws ">>" while a line is edited."""
        self.type(keys + ENTER, "\r\n" + reply.replace("\n", "\r\n") + ">>", timeout)

    def finish(self):
        """Reads to the end of the run and gives the exit status."""
        deadline = time.monotonic() + WAIT
        while self.status is None and time.monotonic() < deadline:
            self._read(0.01)
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid != 0:
                self.status = os.waitstatus_to_exitcode(status)
                self.peak_kb = usage.ru_maxrss
        while select.select([self.master], [], [], 0)[0]:
            self.output += os.read(self.master, 65536)
        os.close(self.master)
        os.close(self.terminal)
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            raise AssertionError("the program did not end")
        return self.status

    def screen(self):
        screen = Screen()
        screen.feed(self.output)
        return screen.text()


def read_history(name):
    """The lines of a history file, undoing the file's escapes (\\040 and so on)."""
    with open(name, "rb") as file:
        lines = file.read().decode("utf-8").split("\n")
    assert lines[0] == "_HiStOrY_V2_", lines[:2]
    decode = lambda line: re.sub(r"\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)), line)
    return [decode(line) for line in lines[1:] if line != ""]


def run_piped(directory, input_bytes, arguments=()):
    """factchat on plain pipes: gives what it printed and its exit status. Some inputs
    read a large file, which takes long under valgrind or a sanitizer."""
    done = subprocess.run([BINARY, *arguments], cwd=directory, input=input_bytes,
                          capture_output=True, timeout=READING_WAIT)
    return done.stdout, done.returncode


def run_with_one_terminal(directory, input_bytes, terminal_side):
    """factchat with a raw-mode pseudo-terminal as standard input or as standard
    output and a pipe on the other side. Raw mode makes the line discipline pass
    bytes untouched (no echo, no line-end translation), so the bytes seen are the
    program's own. Gives what it printed and its exit status."""
    master, slave = os.openpty()
    tty.setraw(slave)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    if terminal_side == "output":
        child = subprocess.Popen([BINARY], cwd=directory, stdin=subprocess.PIPE, stdout=slave)
        os.close(slave)
        child.stdin.write(input_bytes)
        child.stdin.close()
        printed = b""
        while True:
            ready, _, _ = select.select([master], [], [], WAIT)
            if not ready:
                break
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            printed += data
    else:
        child = subprocess.Popen([BINARY], cwd=directory, stdin=slave, stdout=subprocess.PIPE)
        os.close(slave)
        os.write(master, input_bytes)
        printed = child.stdout.read()
        child.stdout.close()
    status = child.wait(timeout=WAIT)
    os.close(master)
    return printed, status


class Directory:
    """A fresh working directory holding the verb lexicon."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="factchat-terminal-")
        shutil.copy(VERBS, os.path.join(self.path, "verbs.ia"))

    def file(self, name):
        return os.path.join(self.path, name)

    def read(self, name):
        with open(self.file(name), "rb") as file:
            return file.read()

    def remove(self):
        shutil.rmtree(self.path)


BANNER_START = "factchat learns what you tell it"
BANNER = (BANNER_START + '. End every sentence with ".", "," or "?" typed as a word of its '
          'own (john is happy .  who is happy ?); type "bye ." to save and quit.\n')
NOTE = "-- "  # how every note starts on the screen
CONTINUATION = ".. "  # the prompt of a line that the dialogue leaves without one
ANSWER = "john    is    happy  \n"


class TypingAtATerminal(unittest.TestCase):
    def setUp(self):
        self.directory = Directory()

    def tearDown(self):
        self.directory.remove()

    def test_editing_recall_and_history_across_runs(self):
        person = Person(self.directory.path, ["--plain"])
        person.wait_for("Your name:")
        person.enter(b"anna", reply="\n")
        # A typo fixed in the middle of the line, with the window resized meanwhile:
        # Left three times, then the letter.
        person.type(b"john is hapy .", then_wait_for="hapy .")
        person.resize(COLUMNS - 50)
        person.enter(LEFT * 3 + b"p")
        person.enter(b"who is happy ?", reply=ANSWER)
        # Backspace takes the whole two-byte letter; Home goes to the start.
        person.enter(b"is sad\xc3\xa9" + BACKSPACE + b" ." + HOME + b"mary ")
        # Up twice brings back the question, which is asked again.
        person.type(UP * 2, then_wait_for="who is happy ?")
        person.enter(b"", reply=ANSWER)
        person.type(b"bye ." + ENTER)
        self.assertEqual(person.finish(), 1)

        screen = person.screen()
        self.assertTrue(screen[0].startswith(BANNER_START), screen)
        # Every prompt shows once, with the typed line after it, as on paper.
        self.assertEqual(
            screen[1:],
            [
                "",
                "Your name:anna",
                "",
                ">>john is happy .",
                ">>who is happy ?",
                ANSWER[:-1],
                ">>mary is sad .",
                ">>who is happy ?",
                ANSWER[:-1],
                ">>bye .",
                "",
            ],
        )
        # The name prompt is never redrawn, so it was sent exactly once.
        self.assertEqual(person.output.count(b"Your name:"), 1)

        # What was stored is what the corrected sentences store on plain pipes.
        memory = self.directory.read("memory.ia")
        self.assertNotIn(b"hapy", memory)
        piped = Directory()
        try:
            run_piped(piped.path, b"anna\njohn is happy .\nmary is sad .\nbye .\n")
            self.assertEqual(memory, piped.read("memory.ia"))
        finally:
            piped.remove()

        typed = ["anna", "john is happy .", "who is happy ?", "mary is sad .", "who is happy ?", "bye ."]
        self.assertEqual(read_history(self.directory.file(HISTORY)), typed)

        # The next run recalls the last run's lines; Ctrl-D on an empty line ends
        # the input, and the history is saved then too.
        person = Person(self.directory.path, ["--plain"])
        person.wait_for("Your name:")
        person.enter(b"anna", reply="\n")
        person.type(UP * 3, then_wait_for="who is happy ?")
        person.enter(b"", reply=ANSWER)
        person.type(CTRL_D)
        self.assertEqual(person.finish(), 1)
        self.assertEqual(read_history(self.directory.file(HISTORY)), typed + ["anna", "who is happy ?"])

    def test_history_keeps_the_latest_thousand_lines(self):
        with open(self.directory.file(HISTORY), "w") as file:
            file.write("_HiStOrY_V2_\n")
            for number in range(1500):
                file.write("line\\040%d\n" % number)
        person = Person(self.directory.path)
        person.wait_for("Your name:")
        person.enter(b"anna", reply="\n")
        person.type(UP, then_wait_for="line 1499")  # the newest line comes first
        person.enter(CTRL_E + b" .")  # to the end of the line, then add
        person.type(b"bye ." + ENTER)
        self.assertEqual(person.finish(), 1)
        history = read_history(self.directory.file(HISTORY))
        expected = ["line %d" % number for number in range(502, 1500)]
        self.assertEqual(history, expected + ["line 1499 .", "bye ."])
        self.assertEqual(len(history), 1000)

    def test_a_history_that_cannot_be_saved_is_left_alone_and_said(self):
        """Something other than a file in the history's place is left as it is; the
        data files are saved all the same, standard error names the history, the
        closing note does not say that all was saved, and the run ends with 3."""
        error = ("factchat: could not save %s: something other than a file is in its place"
                 % HISTORY)
        for what, make, kind in (("a directory", os.mkdir, stat.S_ISDIR),
                                 ("a named pipe", os.mkfifo, stat.S_ISFIFO)):
            for arguments in ([], ["--plain"]):
                with self.subTest(what, arguments=arguments):
                    directory = Directory()
                    try:
                        make(directory.file(HISTORY))
                        person = Person(directory.path, arguments)
                        person.wait_for("Your name:")
                        person.enter(b"anna", reply="\n")
                        person.enter(b"john is happy .")
                        person.type(b"bye ." + ENTER)
                        self.assertEqual(person.finish(), 3)
                        screen = person.screen()
                        self.assertEqual([line for line in screen if "could not" in line and
                                          not line.startswith(NOTE)], [error])
                        closing = [line for line in screen if line.startswith(NOTE + "saved")]
                        where = os.path.realpath(directory.path)
                        self.assertEqual(closing, [] if arguments else [
                            NOTE + "saved 1 fact and 0 taught rules in %s (memory.ia, spdans.ia, "
                            "commands.ia); could not save %s" % (where, HISTORY)])
                        self.assertTrue(kind(os.lstat(directory.file(HISTORY)).st_mode))
                        if kind == stat.S_ISDIR:
                            self.assertEqual(os.listdir(directory.file(HISTORY)), [])
                        self.assertIn(b"happy", directory.read("memory.ia"))
                        self.assertEqual(
                            sorted(os.listdir(directory.path)),
                            [HISTORY, "commands.ia", "memory.ia", "spdans.ia", "verbs.ia"],
                        )
                    finally:
                        directory.remove()

    def test_a_link_left_at_the_temporary_is_not_written_through(self):
        with open(self.directory.file("elsewhere.txt"), "w") as file:
            file.write("keep me\n")
        os.symlink("elsewhere.txt", self.directory.file(HISTORY + ".tmp"))
        person = Person(self.directory.path)
        person.wait_for("Your name:")
        person.enter(b"anna", reply="\n")
        person.type(b"bye ." + ENTER)
        self.assertEqual(person.finish(), 1)
        self.assertEqual(self.directory.read("elsewhere.txt"), b"keep me\n")
        self.assertFalse(os.path.islink(self.directory.file(HISTORY)))
        self.assertEqual(read_history(self.directory.file(HISTORY)), ["bye ."])
        self.assertFalse(os.path.lexists(self.directory.file(HISTORY + ".tmp")))

    def test_a_link_in_the_place_of_the_history_is_replaced(self):
        with open(self.directory.file("elsewhere.txt"), "w") as file:
            file.write("keep me\n")
        os.symlink("elsewhere.txt", self.directory.file(HISTORY))
        person = Person(self.directory.path)
        person.wait_for("Your name:")
        person.enter(b"anna", reply="\n")
        person.type(b"bye ." + ENTER)
        self.assertEqual(person.finish(), 1)
        self.assertEqual(self.directory.read("elsewhere.txt"), b"keep me\n")
        self.assertFalse(os.path.islink(self.directory.file(HISTORY)))
        self.assertEqual(read_history(self.directory.file(HISTORY))[-1:], ["bye ."])

    def test_a_history_that_is_no_small_file_costs_nothing_at_start(self):
        """Only a regular file is read, never through a link and without waiting on
        a pipe, and only its end: the name prompt comes at once and the run takes no
        more memory than one without a history."""

        def run():
            person = Person(self.directory.path)
            person.wait_for("Your name:")
            person.enter(b"anna", reply="\n")
            person.type(b"bye ." + ENTER)
            return person.finish(), person.peak_kb

        status, plain_kb = run()
        self.assertEqual(status, 1)

        def huge_line(path):
            with open(path, "wb") as file:
                file.write(b"_HiStOrY_V2_\n")
                file.seek(300 << 20)  # a line of 300 MB (a sparse file: no disk taken)
                file.write(b"\nlast\n")

        cases = [  # the named pipe is left in place, and the history not saved
            ("a named pipe", lambda path: os.mkfifo(path), 3),
            ("a link to /dev/zero", lambda path: os.symlink("/dev/zero", path), 1),
            ("a line of 300 MB", huge_line, 1),
        ]
        for what, make, status in cases:
            with self.subTest(what):
                history = self.directory.file(HISTORY)
                if os.path.lexists(history):
                    os.remove(history)
                make(history)
                got, peak_kb = run()
                self.assertEqual(got, status)
                self.assertLess(peak_kb, plain_kb + 64 * 1024)

    def test_interrupt_with_plain_ends_the_run_unsaved(self):
        person = Person(self.directory.path, ["--plain"])
        person.wait_for("Your name:")
        person.enter(b"anna", reply="\n")
        person.enter(b"john is happy .")
        person.type(b"bye" + CTRL_C)
        self.assertEqual(person.finish(), -signal.SIGINT)
        self.assertFalse(os.path.exists(self.directory.file("memory.ia")))


# Lines that use every way tokens flow: a name line with a word more, several
# sentences on one line, one sentence over lines, "!" and "^" in mid-sentence,
# teaching over lines, UTF-8, a special answer given back and a question.
DIALOGUE_LINES = [
    b"zo\xc3\xab extra",
    b"john is happy . mary is",
    b"sad .",
    b"john ! is rich ^ .",
    b"special answer .",
    b"hello there",
    b".",
    b"hi",
    b"\xc2\xa3friend .",
    b"hello there .",
    b"who is happy ?",
]
# Piped input may hold any bytes: a tab, and bytes that are no UTF-8.
DIALOGUE = b"\n".join(DIALOGUE_LINES + [b"mary\tis \xa3rich\xff .", b"bye .", b""])


def without_notes(lines):
    """Screen lines with the notes and continuation prompts taken out."""
    return [line[len(CONTINUATION) :] if line.startswith(CONTINUATION) else line
            for line in lines if not line.startswith(NOTE)]


# The prompts a typed line may follow on the screen.
PROMPTS = (">>", CONTINUATION, "Your name:", "You:", "I:", "Command:", "File name:")


def without_prompts(line, prompts=PROMPTS):
    """A line with every one of `prompts` at its start taken off, however many."""
    stripped = True
    while stripped:
        stripped = False
        for prompt in prompts:
            if line.startswith(prompt):
                line, stripped = line[len(prompt) :], True
    return line


def replies(lines, typed=()):
    """The lines of a dialogue with the prompts at their starts taken off, the lines
    typed (in their order) and the lines left empty taken out: what it replied."""
    typed = [line.decode() for line in typed]
    kept = []
    for line in lines:
        line = without_prompts(line)
        if typed and line == typed[0]:
            typed.pop(0)
        elif line:
            kept.append(line)
    return kept


class TypingADialogue(unittest.TestCase):
    def test_tokens_and_output_as_on_pipes(self):
        # With --plain the screen is the dialogue's alone. With notes the replies are the same,
        # once the notes and prompts are taken out, and every typed line shows after
        # one prompt. Either way the same is stored.
        for arguments in (["--plain"], []):
            with self.subTest(arguments=arguments):
                self.check_dialogue(arguments)

    def check_dialogue(self, arguments):
        reference = Directory()
        typed = Directory()
        try:
            lines = DIALOGUE_LINES + [b"bye ."]
            if arguments != ["--plain"]:
                lines[0] = lines[0].split()[0]  # with notes a name is one word
            printed, status = run_piped(reference.path, b"".join(line + b"\n" for line in lines))
            self.assertEqual(status, 1)
            person = Person(typed.path, arguments)
            for line in lines:
                # The editor's echo of the line and its Enter shows that the line was
                # taken: only then can a read seen by type() be the next line's. (Keys
                # written to the terminal reach it a moment later, so a program still
                # asleep in the read that they will end looks as if it waited for more.)
                person.type(line + ENTER, then_wait_for=line.decode() + "\r\n")
            self.assertEqual(person.finish(), 1)
            for name in ("memory.ia", "spdans.ia", "commands.ia"):
                self.assertEqual(typed.read(name), reference.read(name), name)
            # The screen is what the piped run printed, with each typed line shown
            # where it was read and ended by Enter.
            expected = Screen()
            expected.feed(printed.replace(b"\n", b"\r\n"))
            screen = person.screen()
            if arguments != ["--plain"]:
                self.assertIn(NOTE + "learnt: mary | is | sad", screen)
                shown = [row for row in screen if not row.startswith(NOTE)]
                self.assertEqual(replies(shown, lines), replies(expected.text()))
                # One prompt before each typed line, and never two on a line.
                for line in lines:
                    text = line.decode()
                    self.assertEqual(
                        len([row for row in shown
                             if row.endswith(text) and row[: -len(text)] in PROMPTS]),
                        1, (text, shown))
                self.assertFalse([row for row in shown if ">>>>" in row or ">>.." in row], shown)
                return
            self.assertEqual(without_notes(screen), screen)
            shown = "\n".join(screen)
            position = 0
            for line in lines:
                echo = line.decode() + "\n"
                found = shown.find(echo, position)
                self.assertNotEqual(found, -1, "%r not shown after %r" % (echo, shown[:position]))
                shown = shown[:found] + shown[found + len(echo) :]
                position = found
            self.assertEqual(shown.split("\n"), expected.text())
        finally:
            reference.remove()
            typed.remove()


# Lines that give every kind of note, each with the screen lines it leaves after it
# (its own line first, as the editor shows it after its prompt: one prompt a line).
NOTES_SESSION = [
    ("^", [">>^", "-- nothing learnt yet"]),
    ("john is happy.", [">>john is happy.",
                        '-- "happy." is one word, so the sentence is still open; '
                        'type the "." apart: happy .']),
    ("who is happy ?", [".. who is happy ?", "I don't know",
                        "-- asked: john | is is | happy. who happy, then with subject and "
                        "object exchanged: happy. who happy | is is | john",
                        "-- nothing is known yet: a statement such as john is happy . teaches "
                        "a fact"]),
    ("john is happy .", [">>john is happy .", "-- learnt: john | is | happy"]),
    ("john is happy .", [">>john is happy .", "-- already known: john | is | happy"]),
    ("so john is rich .", [">>so john is rich .",
                           "-- learnt: john | is | rich, linked as following from "
                           "john | is | happy"]),
    ("that is why mary is sad .", [">>that is why mary is sad .",
                                   "-- learnt: mary | is | sad, linked as the reason for "
                                   "john | is | rich"]),
    ("hello .", [">>hello .", '-- not learnt: "hello" has 1 word; a statement needs 3 or more']),
    ("is john happy .", [">>is john happy .",
                         '-- not learnt: "is john happy" starts with the verb "is"; '
                         'put what it is about first']),
    ("the big dog .", [">>the big dog .",
                       '-- not learnt: no word of "the big dog" is a verb I know']),
    ("what is zed ?", [">>what is zed ?", "I don't know",
                       "-- asked: _ | is | zed, then with subject and object exchanged: "
                       "zed | is | _",
                       "-- no stored fact shares two of these three parts; these share one:",
                       '--   john | is | happy shares "is"; ask: john is ?',
                       '--   john | is | rich shares "is"; ask: who is rich ?',
                       '-- a question matches the stored words exactly, letter case '
                       'included; "^" lists everything known']),
    ("what is zed ?", [">>what is zed ?", "I don't know",  # the hint comes once a run
                       "-- asked: _ | is | zed, then with subject and object exchanged: "
                       "zed | is | _",
                       "-- no stored fact shares two of these three parts; these share one:",
                       '--   john | is | happy shares "is"; ask: john is ?',
                       '--   john | is | rich shares "is"; ask: who is rich ?']),
    ("and so ?", [">>and so ?", "john    is    rich  ", "-- now talking about: john | is | rich"]),
    ("why ?", [">>why ?", "john    is    happy  ", "mary    is    sad  ",
               "-- now talking about: mary | is | sad"]),
    ("good .", [">>good .", "-- judged good: mary | is | sad"]),
    ("who is rich ?", [">>who is rich ?", "john    is    rich  ", "-- asked: _ | is | rich"]),
    # Teaching on one line: the note goes before the line that the prompts share.
    ("special answer . hello . hi there .", [">>special answer . hello . hi there .", "",
                                            '-- taught: "hello" gets the reply "hi there"',
                                            "You:I:>>hello ."]),
    ("hello .", ["hi  there  "]),
    # Two sentences on a line, the second left open: one prompt for the next line.
    ("john is happy . mary", [">>john is happy . mary", "-- already known: john | is | happy"]),
    ("is glad .", [".. is glad .", "-- learnt: mary | is | glad"]),
    ("mary is", [">>mary is"]),
]


class NotesAtATerminal(unittest.TestCase):
    def setUp(self):
        self.directory = Directory()

    def tearDown(self):
        self.directory.remove()

    def start(self, arguments=(), environment=None):
        person = Person(self.directory.path, arguments, environment)
        person.wait_for("Your name:")
        person.enter(b"anna", reply="\n")
        return person

    def test_each_kind_of_note_where_it_belongs(self):
        person = self.start()
        for line, _ in NOTES_SESSION:
            person.type(line.encode() + ENTER, then_wait_for=line + "\r\n")
        person.type(CTRL_D)  # at the continuation prompt, with "mary is" open
        self.assertEqual(person.finish(), 1)
        expected = [
            BANNER_START,
            "-- notes like this one tell what factchat did; factchat --plain goes without them",
            "",
            "Your name:anna",
            "",
        ]
        for _, shown in NOTES_SESSION:
            # The line after the one teaching ended on shows its own prompt and text,
            # which the next entry's first line stands for.
            if expected[-1].endswith(">>" + shown[0][2:]) and shown[0].startswith(">>"):
                shown = shown[1:]
            expected += shown
        expected += [
            CONTINUATION + "^D",  # the editor shows the key
            '-- the unfinished sentence "mary is" was dropped',
            "-- saved 4 facts and 1 taught rule in %s (memory.ia, spdans.ia, commands.ia)"
            % os.path.realpath(self.directory.path),
            "",  # the shell's prompt comes on a line of its own
        ]
        screen = person.screen()
        screen[0] = screen[0][: len(BANNER_START)]
        self.assertEqual(screen, expected)
        # Notes are dim unless asked otherwise.
        self.assertIn(b"\x1b[2m-- learnt: john | is | happy\x1b[22m", person.output)

        # What the notes run stored is what the same lines store on pipes.
        piped = Directory()
        try:
            lines = ["anna"] + [line for line, _ in NOTES_SESSION]
            run_piped(piped.path, "".join(line + "\n" for line in lines).encode())
            for name in ("memory.ia", "spdans.ia", "commands.ia"):
                self.assertEqual(self.directory.read(name), piped.read(name), name)
        finally:
            piped.remove()

    def test_notes_without_colour(self):
        for environment in ({"NO_COLOR": "1"}, {"TERM": "dumb"}, {"NO_COLOR": ""}):
            with self.subTest(environment=environment):
                self.directory.remove()
                self.directory = Directory()
                person = self.start(environment=environment)
                person.enter(b"john is happy .")
                person.type(b"bye ." + ENTER)
                self.assertEqual(person.finish(), 1)
                self.assertIn(b"-- learnt: john | is | happy", person.output)
                dim = b"\x1b[2m" in person.output
                self.assertEqual(dim, environment == {"NO_COLOR": ""}, person.output)

    def test_ctrl_c_at_each_prompt(self):
        person = Person(self.directory.path)
        person.wait_for("Your name:")
        person.type(b"an" + CTRL_C, then_wait_for="Ctrl-D to leave without saving")
        person.enter(b"anna", reply="\n")
        person.enter(b"john is happy .")
        # While typing: the words of earlier lines go with the line being edited.
        person.type(b"mary is" + ENTER, then_wait_for="mary is\r\n")
        person.type(b"sad" + CTRL_C, then_wait_for='dropped "mary is" and the line being typed')
        person.wait_for(">>")
        # While teaching, and at the file-name prompt.
        person.type(b"special answer ." + ENTER, then_wait_for="You:")
        person.type(b"hello" + CTRL_C, then_wait_for="the rule being taught was dropped")
        person.wait_for(">>")
        person.type(b"read a file ." + ENTER, then_wait_for="File name:")
        person.type(CTRL_C, then_wait_for="Ctrl-C: no file was read")
        person.wait_for(">>")
        # While a special command runs, Ctrl-C goes to the command.
        person.type(b"special command . wait . echo started ; sleep 20 ; echo finished ." + ENTER,
                    then_wait_for="You:Command:>>")
        started = time.monotonic()
        person.type(b"wait ." + ENTER, then_wait_for="started")
        # The shell may let a Ctrl-C typed before it starts "sleep" pass unseen.
        person.wait_for_process("sleep")
        os.write(person.master, CTRL_C)
        person.wait_for(">>")
        self.assertLess(time.monotonic() - started, 15)
        person.enter(b"mary is glad .")
        person.type(b"bye ." + ENTER)
        self.assertEqual(person.finish(), 1)
        self.assertNotIn(b"\r\nfinished\r\n", person.output)
        self.assertIn(b"\r\nstarted\r\n", person.output)
        screen = person.screen()
        self.assertEqual(screen.count("Your name:anna"), 1, screen)
        # The "^C" the terminal showed keeps its line, and a note follows it.
        place = screen.index("started")
        self.assertEqual(screen[place + 1 : place + 4],
                         ["^C", "-- Ctrl-C stopped the command; the conversation goes on",
                          ">>mary is glad ."])

        piped = Directory()
        try:
            run_piped(piped.path, b"anna\njohn is happy .\nspecial command . wait . echo started"
                      b" ; sleep 20 ; echo finished .\nmary is glad .\nbye .\n")
            for name in ("memory.ia", "spdans.ia", "commands.ia"):
                self.assertEqual(self.directory.read(name), piped.read(name), name)
        finally:
            piped.remove()


    def test_ctrl_d_leaves_the_terminal_on_a_fresh_line(self):
        # The last screen line is the one the shell's prompt comes on: it must be empty.
        cases = [
            ([], False, ["Your name:^D", "-- the input ended before a name: nothing was read or saved", ""]),
            (["--plain"], False, ["Your name:^D", ""]),
            (["--plain"], True, [">>john is happy .", ">>^D", ""]),
        ]
        for arguments, named, last_lines in cases:
            with self.subTest(arguments=arguments, named=named):
                self.directory.remove()
                self.directory = Directory()
                person = Person(self.directory.path, arguments)
                person.wait_for("Your name:")
                if named:
                    person.enter(b"anna", reply="\n")
                    person.enter(b"john is happy .")
                person.type(CTRL_D)
                person.finish()
                self.assertEqual(person.screen()[-len(last_lines) :], last_lines)
                self.assertEqual(os.path.exists(self.directory.file("memory.ia")), named)

    def test_ctrl_backslash_still_quits_unsaved(self):
        person = self.start()
        person.enter(b"john is happy .")
        person.type(b"mary" + CTRL_BACKSLASH)
        self.assertEqual(person.finish(), -signal.SIGQUIT)
        self.assertFalse(os.path.exists(self.directory.file("memory.ia")))


def marker(letter):
    """A marker token of the data files."""
    return b"\xa3$#" + letter + b"#$\xa3"


def memory_of(facts):
    """The bytes of a memory.ia holding `facts`, (subject, verb, object) triples of
    one-word parts, each under a subject of its own, unjudged and unlinked."""
    records = [b"0"]
    for subject, verb, obj in facts:
        records += [marker(b"o"), subject, marker(b"v"), b"1", b"0", verb,
                    marker(b"a"), b"0", b"0", b"0", b"0", obj]
    return b"\n".join(records + [marker(b"e"), b""])


class ExplainingAtATerminal(unittest.TestCase):
    """What a person at a terminal is told about questions and commands, how they are
    asked for a name and a file name, and the prompts they see; every run checks that
    the same lines on pipes store the same and print none of it."""

    def setUp(self):
        self.directory = Directory()

    def tearDown(self):
        self.directory.remove()

    def meet_with_memory(self, facts):
        """A person at a run started on a memory of `facts`, once it has read it and
        the name "anna" is typed."""
        with open(self.directory.file("memory.ia"), "wb") as file:
            file.write(memory_of(facts))
        person = Person(self.directory.path)
        person.wait_for("Your name:")
        person.enter(b"anna", reply="\n", timeout=READING_WAIT)
        return person

    def talk(self, lines, arguments=(), environment=None, columns=COLUMNS, name=b"anna"):
        """Types `lines` after the name, one by one, and ends with Ctrl-D; gives the
        screen. The same lines on pipes must leave the same data files."""
        person = Person(self.directory.path, arguments, environment)
        person.resize(columns)
        person.wait_for("Your name:")
        if name is not None:
            person.enter(name, reply="\n")
        for line in lines:
            person.type(line + ENTER, then_wait_for=line.decode() + "\r\n")
        person.type(CTRL_D)
        self.assertEqual(person.finish(), 1)
        piped = Directory()
        try:
            for entry in os.listdir(self.directory.path):
                if entry.endswith(".txt"):
                    shutil.copy(self.directory.file(entry), piped.file(entry))
            for entry in ("forms.ia", "tags.ia"):
                if os.path.exists(self.directory.file(entry)):
                    shutil.copy(self.directory.file(entry), piped.file(entry))
            typed = [name] if name is not None else []
            run_piped(piped.path, b"".join(line + b"\n" for line in typed + list(lines)),
                      arguments)
            for file in ("memory.ia", "spdans.ia", "commands.ia"):
                self.assertEqual(self.directory.read(file), piped.read(file), file)
        finally:
            piped.remove()
        return person.screen()

    def after(self, screen, line):
        """The screen lines that follow the one showing `line` after a prompt, up to
        the next prompt of the loop."""
        place = [i for i, row in enumerate(screen) if row in (">>" + line, CONTINUATION + line)]
        self.assertTrue(place, (line, screen))
        rest = screen[place[-1] + 1 :]
        end = [i for i, row in enumerate(rest) if row.startswith((">>", CONTINUATION))]
        return rest[: end[0]] if end else rest

    def test_a_question_shows_how_it_was_asked_and_what_would_find_a_fact(self):
        screen = self.talk([b"john is happy .", b"who is happy ?", b"what is john ?",
                            b"is john happy ?", b"john is ?", b"who likes happy ?",
                            b"who is happy ?"])
        self.assertEqual(self.after(screen, "who is happy ?"),
                         ["john    is    happy  ", "-- asked: _ | is | happy"])
        self.assertEqual(self.after(screen, "what is john ?"),
                         ["john    is    happy  ",
                          "-- asked: _ | is | john, then with subject and object exchanged: "
                          "john | is | _"])
        self.assertEqual(self.after(screen, "is john happy ?"), [
            "I don't know",
            "-- asked: _ | is | john happy, then with subject and object exchanged: "
            "john happy | is | _",
            "-- no stored fact shares two of these three parts; this one shares one:",
            '--   john | is | happy shares "is"; ask: john is ?',
            '-- a question matches the stored words exactly, letter case included; "^" lists '
            "everything known",
            "-- factchat --natural reads questions as English, and would have found: "
            "john | is | happy"])
        # The question offered finds the fact.
        self.assertEqual(self.after(screen, "john is ?")[0], "john    is    happy  ")
        self.assertEqual(self.after(screen, "who likes happy ?")[2:], [
            "-- no stored fact shares two of these three parts; this one shares one:",
            '--   john | is | happy shares "happy"; ask: who is happy ?'])

    def test_a_question_read_as_english_shows_its_reading(self):
        # The verb forms and the part-of-speech data lie beside the lexicon in the sources.
        for name in ("forms.ia", "tags.ia"):
            shutil.copy(os.path.join(os.path.dirname(VERBS), name), self.directory.file(name))
        screen = self.talk([b"sara likes jazz .", b"my uncle lives in porto .",
                            b"does sara like jazz ?", b"where does my uncle live ?",
                            b"who is happy ?", b"sara likes ?"], arguments=("--natural",))
        self.assertEqual(self.after(screen, "does sara like jazz ?"),
                         ["sara    likes    jazz  ", "-- asked: sara | like | jazz"])
        self.assertEqual(self.after(screen, "where does my uncle live ?"),
                         ["anna's  uncle    lives    in  porto  ",
                          "-- asked: anna's uncle | live | where"])
        # Nothing found: the reading, then what shares a part with it.
        self.assertEqual(self.after(screen, "who is happy ?")[:2],
                         ["I don't know", "-- asked: who | is | happy"])
        # What recall answers shows recall's cut, as without --natural.
        self.assertEqual(self.after(screen, "sara likes ?"),
                         ["sara    likes    jazz  ", "-- asked: sara | likes | _"])

    def test_a_statement_cut_by_grammar_shows_each_fact(self):
        for name in ("forms.ia", "tags.ia"):
            shutil.copy(os.path.join(os.path.dirname(VERBS), name), self.directory.file(name))
        with open(self.directory.file("notes.txt"), "w") as file:
            file.write("Last year, my brother moved to Lisbon. He found a flat and his wife "
                       "started a bakery. Hello.\n")
        screen = self.talk([b"lena wrote a letter and sent a card .",
                            b"the bus was full , so i walked .",
                            b"close the door please .", b"hello, there .",
                            b"read a file . notes.txt"], arguments=("--natural",))
        self.assertEqual(self.after(screen, "lena wrote a letter and sent a card ."),
                         ["-- learnt: lena | wrote | a letter; learnt: lena | sent | a card"])
        self.assertEqual(self.after(screen, "the bus was full , so i walked ."),
                         ["-- learnt: the bus | was | full; learnt: anna | walked | (nothing), "
                          "linked as following from the bus | was | full"])
        self.assertEqual(self.after(screen, "close the door please ."),
                         ['-- not learnt: "close the door please" has no verb with a subject '
                          'before it, as in: dogs bark .'])
        # A comma attached to a word leaves the sentence open no more than one apart.
        self.assertEqual(self.after(screen, "hello, there ."),
                         ['-- not learnt: "hello, there" has no verb with a subject before '
                          'it, as in: dogs bark .'])
        summary = self.after(screen, "read a file . notes.txt")[-1]
        self.assertRegex(summary, r"^-- read notes\.txt: 3 facts learnt \(3 new\) from 2 "
                                  r"sentences, 1 sentence not understood, \d+\.\d s$")

    def test_a_question_with_nothing_shared_and_with_nothing_known(self):
        screen = self.talk([b"who is happy ?", b"john is happy .", b"who likes mary ?"])
        self.assertEqual(self.after(screen, "who is happy ?")[2:],
                         ["-- nothing is known yet: a statement such as john is happy . "
                          "teaches a fact"])
        self.assertEqual(self.after(screen, "who likes mary ?")[2],
                         "-- no stored fact shares a part with it")

    def test_a_question_in_a_large_memory_offers_a_fact_sharing_its_verb(self):
        # Twenty thousand facts that share the verb phrase, and a question that finds
        # none of them: the first of them is offered, with a question that finds it.
        facts = [(b"s%d" % i, b"is", b"o%d" % i) for i in range(20000)]
        person = self.meet_with_memory(facts)
        person.type(b"is s5 o6 ?" + ENTER, then_wait_for="ask: s0 is ?")
        person.type(CTRL_D)
        self.assertEqual(person.finish(), 1)
        self.assertEqual(self.after(person.screen(), "is s5 o6 ?")[2:4], [
            "-- no stored fact shares two of these three parts; this one shares one:",
            '--   s0 | is | o0 shares "is"; ask: s0 is ?'])

    def test_a_name_is_one_word(self):
        person = Person(self.directory.path)
        person.wait_for("Your name:")
        person.type(b"Anna Smith" + ENTER,
                    then_wait_for='"Anna Smith" has 2; type one, such as Anna or AnnaSmith')
        person.type(ENTER, then_wait_for="type your name, one word, and Enter")
        person.enter(b"anna", reply="\n")
        person.enter(b"i am tall .")
        person.type(b"bye ." + ENTER)
        self.assertEqual(person.finish(), 1)
        self.assertEqual(person.screen()[3:10], [
            "Your name:Anna Smith",
            '-- a name is one word, and "Anna Smith" has 2; type one, such as Anna or AnnaSmith',
            "Your name:",
            "-- type your name, one word, and Enter",
            "Your name:anna",
            "",
            ">>i am tall ."])
        self.assertIn(b"\nanna\n", self.directory.read("memory.ia"))
        self.assertNotIn(b"Smith", self.directory.read("memory.ia"))
        # Neither the name nor its mistakes are lines to bring back with Up.
        self.assertEqual(read_history(self.directory.file(HISTORY)), ["i am tall .", "bye ."])

    def test_help_and_ways_out(self):
        screen = self.talk([b"help .", b"help ?", b"", b"quit", b".", b"exit", b".", b"bye"])
        helping = [
            '-- a statement is words ending in a "." typed apart: john is happy .',
            '-- a question ends in a "?" typed apart: who is happy ?  what is john ?',
            '-- "^" lists what is known, "bye ." saves and leaves; more in factchat --help and '
            "man factchat"]
        self.assertEqual(self.after(screen, "help ."), helping)
        self.assertEqual(self.after(screen, "help ?"), ["Sorry, I do not understand..."] + helping)
        self.assertEqual(self.after(screen, ""), [
            '-- a sentence ends with ".", "," or "?" typed apart: john is happy .  "bye ." saves '
            "and leaves"])
        self.assertEqual(self.after(screen, "quit"), [
            '-- "quit" does not leave, and the sentence is still open: "bye ." saves and leaves, '
            'and Ctrl-C drops "quit"'])
        self.assertEqual(self.after(screen, "exit")[0][:18], '-- "exit" does not')
        self.assertEqual(self.after(screen, "bye"),
                         ['-- "bye" needs its "." typed apart to save and leave: bye .'])

    def test_with_no_fact_talked_about(self):
        screen = self.talk([b"good .", b"bad .", b"why ?", b"and so ?", b"! ."])
        ending = (" the fact last talked about, and no fact has been talked about yet: tell one "
                  "(john is happy .) or ask for one (who is happy ?)")
        self.assertEqual(self.after(screen, "good ."), ['-- "good ." judges' + ending])
        self.assertEqual(self.after(screen, "bad ."), ['-- "bad ." judges' + ending])
        self.assertEqual(self.after(screen, "why ?"),
                         ["Sorry, I do not understand...", '-- "why ?" shows the reasons of' + ending])
        self.assertEqual(self.after(screen, "and so ?"),
                         ["I don't know", '-- "and so ?" shows what follows from' + ending])
        self.assertEqual(self.after(screen, "! ."), [
            '-- "!" shows the number and links of' + ending + '; here "!" is a word of the '
            "sentence",
            '-- not learnt: "!" has 1 word; a statement needs 3 or more'])

    def test_details_and_listing_explained(self):
        screen = self.talk([b"the rain fell .", b"so the street is wet .", b"!", b"why ?", b"!",
                            b"^", b"^"])
        self.assertEqual(self.after(screen, "the rain fell ."),
                         ["-- learnt: the rain | fell | (nothing)"])
        details = [row for row in screen if row.startswith(("-- fact number", "-- its "))]
        self.assertEqual(details, [
            "-- fact number 2: the street | is | wet",
            "-- its reasons (why): 1 = the rain | fell | (nothing)",
            "-- its consequences (so): none",
            "-- fact number 1: the rain | fell | (nothing)",
            "-- its reasons (why): none",
            "-- its consequences (so): 2 = the street | is | wet"])
        legend = ("-- columns: subject, (type time) verb phrase, (judged: 0 not, 1 good, 2 bad) "
                  "object, the fact's number, its count of reasons (and the first), its count of "
                  "consequences (and the first)")
        self.assertEqual(screen.count(legend), 1)  # the first listing of a run only
        self.assertEqual(self.after(screen, "^")[-1][:3], "the")

    def test_details_of_many_links_name_the_first_ones(self):
        # Each "why ?" walks back to "a is one", which the next "so" gives one more
        # consequence.
        lines = [b"a is one ."]
        for number in range(2, 9):
            lines += [b"so b is w%d ." % number, b"why ?"]
        screen = self.talk(lines + [b"!"])
        self.assertEqual(self.after(screen, "!")[5:], [
            "-- fact number 1: a | is | one",
            "-- its reasons (why): none",
            "-- its consequences (so): 2 = b | is | w2, 3 = b | is | w3, 4 = b | is | w4, "
            "5 = b | is | w5, 6 = b | is | w6, and 2 more"])

    def test_ctrl_c_stops_a_long_listing_at_once(self):
        total = 50000
        facts = [(b"s%d" % i, b"is", b"happy") for i in range(total)]
        person = self.meet_with_memory(facts)
        person.type(b"^" + ENTER, then_wait_for="s1  \t(type:1 time:0) is")
        os.write(person.master, CTRL_C)
        pressed = time.monotonic()
        person.wait_for("Ctrl-C stopped the listing after ")
        waited = time.monotonic() - pressed
        person.wait_for(">>")
        person.enter(b"who is happy ?", reply="")  # a fresh prompt, as after every line
        person.type(CTRL_D)
        self.assertEqual(person.finish(), 1)
        limit = 5.0 if "valgrind" in BINARY else 0.5
        self.assertLess(waited, limit)
        # The terminal echoes the key as "^C" wherever the listing stood when it was
        # pressed, inside a line as often as not; that echo is not the program's.
        screen = [row.replace("^C", "") for row in person.screen()]
        note = [row for row in screen if row.startswith("-- Ctrl-C stopped the listing")]
        self.assertEqual(len(note), 1, screen[-5:])
        listed = int(re.match(r"-- Ctrl-C stopped the listing after ([0-9,]+) of 50,000 facts$",
                              note[0]).group(1).replace(",", ""))
        self.assertLess(listed, total)
        # The listing ends with the whole line of the last fact the note counts. (The
        # terminal drops what it had not shown yet when Ctrl-C is pressed, so fewer
        # lines may be on the screen.)
        start, end = screen.index(">>^") + 1, screen.index(note[0])
        self.assertLessEqual(end - start, listed)
        self.assertEqual(screen[end - 1],
                         "s%d  \t(type:1 time:0) is  \t(good:0) happy   0 0 0 " % (listed - 1))
        self.assertEqual(screen[end + 1], ">>who is happy ?")

    def test_one_prompt_a_line(self):
        screen = self.talk([b"john is happy . who is happy ? mary", b"is sad . ^ .", b"!"])
        self.assertEqual(screen[5:], [
            ">>john is happy . who is happy ? mary",
            "-- learnt: john | is | happy",
            "john    is    happy  ",
            "-- asked: _ | is | happy",
            ".. is sad . ^ .",
            "-- learnt: mary | is | sad",
            "john  \t(type:1 time:0) is  \t(good:0) happy   0 0 0 ",
            "mary  \t(type:1 time:0) is  \t(good:0) sad   0 0 0 ",
            "-- columns: subject, (type time) verb phrase, (judged: 0 not, 1 good, 2 bad) "
            "object, the fact's number, its count of reasons (and the first), its count of "
            "consequences (and the first)",
            '-- not learnt: there are no words before the sentence\'s end',
            ">>!",
            "number:0", "why_number:0", "why:", "so_number:0", "so:",
            "-- a fact without a number (it gets one when linked): mary | is | sad",
            "-- its reasons (why): none",
            "-- its consequences (so): none",
            ">>^D",
            "-- saved 2 facts and 0 taught rules in %s (memory.ia, spdans.ia, commands.ia)"
            % os.path.realpath(self.directory.path),
            ""])

    def test_the_banner_and_notes_wrap_at_word_boundaries(self):
        lines = [b"good .", b"john is happy .", b"is john happy ?"]

        def unwrapped(screen):
            """The screen with the banner on one line and each note's further lines
            joined to it, white space made single blanks, and the directory left out."""
            first_note = [i for i, row in enumerate(screen) if row.startswith(NOTE)][0]
            joined = [" ".join(screen[:first_note])]
            for row in screen[first_note:]:
                if row.startswith("   ") and joined[-1].startswith(NOTE):
                    joined[-1] += " " + row
                else:
                    joined.append(row)
            return [" ".join(row.replace(self.directory.path, "DIR").split()) for row in joined]

        wide = unwrapped(self.talk(lines))
        self.assertEqual(wide[0], " ".join(BANNER.split()))
        # At 37 and 58 columns a cut at the last blank that fits would start a line of
        # the banner with "." or "?".
        for columns in (120, 80, 58, 40, 37, 25):
            with self.subTest(columns=columns):
                self.directory.remove()
                self.directory = Directory()
                screen = self.talk(lines, columns=columns)
                self.assertEqual(unwrapped(screen), wide)
                self.assertGreater(len(screen), len(wide))  # some were cut
                banner = [i for i, row in enumerate(screen) if row.startswith(NOTE)][0]
                for i, (row, following) in enumerate(zip(screen, screen[1:] + [""])):
                    # A mark stays with its word, a line takes all that fits, and only
                    # a word wider than the terminal has a line wider than it.
                    text = row[3:] if row.startswith((NOTE, "   ")) else row
                    self.assertTrue(len(row) <= columns or len(text.split()) == 1, row)
                    self.assertFalse(text.startswith((".", ",", "?", ")")), row)
                    if i + 1 < banner or following.startswith("   "):
                        # The next line's first piece: its word and the marks after it.
                        words = following.split()
                        piece = words[0]
                        for word in words[1:]:
                            if not word.startswith((".", ",", "?", ")")):
                                break
                            piece += " " + word
                        self.assertGreater(len(row) + 1 + len(piece), columns, (row, following))

    def test_reading_a_file_named_at_its_prompt(self):
        home = Directory()
        try:
            with open(home.file("notes.txt"), "w") as file:
                file.write("the sun is hot. the sea is blue.\n")
            os.mkdir(self.directory.file("folder"))
            os.mkdir(self.directory.file("nodes"))
            with open(self.directory.file("names.txt"), "w") as file:
                file.write("the moon is pale.\n")
            person = Person(self.directory.path, environment={"HOME": home.path})
            person.wait_for("Your name:")
            person.enter(b"anna", reply="\n")
            reading = [(b"read a file . missing.txt", "No such file or directory"),
                       (b"read a file . folder", "it is a directory"),
                       (b"read a file . ~/notes.txt", "2 facts learnt")]
            for line, said in reading:
                person.type(line + ENTER, then_wait_for=said)
            # Tab completes a name as far as the names agree and lists them when they
            # agree no further; an empty line asks again.
            person.type(b"read a file ." + ENTER, then_wait_for="File name:")
            person.type(ENTER, then_wait_for="File name:")
            person.type(b"n" + b"\t", then_wait_for="names.txt  nodes/")
            person.type(b"a\t")
            person.type(ENTER, then_wait_for="1 fact learnt")
            person.type(b"john\tis happy ." + ENTER, then_wait_for="learnt: john | is | happy")
            person.type(b"bye ." + ENTER)
            self.assertEqual(person.finish(), 1)
            screen = person.screen()
            self.assertIn('-- nothing learnt: "missing.txt" cannot be read: No such file or '
                          "directory", screen)
            self.assertIn('-- nothing learnt: "folder" cannot be read: it is a directory', screen)
            self.assertTrue([row for row in screen
                             if row.startswith("-- read ~/notes.txt: 2 facts learnt (2 new)")])
            self.assertIn("File name:names.txt", screen)
            memory = self.directory.read("memory.ia")
            for word in (b"sun", b"sea", b"moon"):
                self.assertIn(b"\n" + word + b"\n", memory)
            self.assertEqual(read_history(self.directory.file(HISTORY)),
                             [line.decode() for line, _ in reading] +
                             ["read a file .", "john\tis happy .", "bye ."])
            # On pipes "~/" is a name like any other.
            piped = Directory()
            try:
                subprocess.run([BINARY], cwd=piped.path, capture_output=True, timeout=WAIT,
                               input=b"anna\nread a file . ~/notes.txt\nbye .\n",
                               env=dict(os.environ, HOME=home.path))
                self.assertNotIn(b"sun", piped.read("memory.ia"))
            finally:
                piped.remove()
        finally:
            home.remove()


README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")
# What a README session shows before a line typed at it.
TYPED_AFTER = (">>", CONTINUATION, "You:", "I:", "Command:")


def readme_sessions():
    """The README's terminal sessions: each indented block with a line typed at
    ">>", as its lines without the indentation."""
    with open(README, encoding="utf-8") as file:
        lines = file.read().split("\n")
    sessions, block = [], []
    for line in lines + ["end"]:
        if line.startswith("    ") or (block and line == ""):
            block.append(line[4:])
            continue
        while block and block[-1] == "":
            block.pop()
        if any(row.startswith(">>") for row in block):
            sessions.append(block)
        block = []
    return sessions


def typed_part(row):
    """What was typed on a session's line: the text after its prompts, or None."""
    if not row.startswith(TYPED_AFTER):
        return None
    return without_prompts(row, TYPED_AFTER) or None


class ReadmeAtATerminal(unittest.TestCase):
    def test_the_readme_sessions_show_as_written(self):
        sessions = readme_sessions()
        self.assertGreaterEqual(len(sessions), 5)
        for session in sessions:
            with self.subTest(session=session[0]):
                self.check_session(session)

    def check_session(self, session):
        directory = Directory()
        # As installed, with the verb forms and the part-of-speech data beside the lexicon.
        for name in ("forms.ia", "tags.ia"):
            shutil.copy(os.path.join(os.path.dirname(VERBS), name), directory.file(name))
        arguments = []
        try:
            for row in session:
                # Files the session makes first, such as a text to read.
                if row.startswith("$ ") and "factchat" not in row and "cd " not in row:
                    subprocess.run(row[2:], shell=True, cwd=directory.path, check=True)
                # The options the session starts the program with.
                if row.startswith("$ factchat "):
                    arguments = row.split()[2:]
            named = [row[len("Your name:") :] for row in session if row.startswith("Your name:")]
            start = [i for i, row in enumerate(session) if row.startswith(">>")][0]
            shown = session[start:]
            typed = [typed_part(row) for row in shown if typed_part(row) is not None]
            person = Person(directory.path, arguments)
            person.wait_for("Your name:")
            person.enter((named[0] if named else "anna").encode(), reply="\n")
            for line in typed:
                person.type(line.encode() + ENTER, then_wait_for=line + "\r\n")
            if typed[-1] != "bye .":
                person.type(CTRL_D)
            self.assertEqual(person.finish(), 1)
            screen = person.screen()
            screen = screen[[i for i, row in enumerate(screen) if row.startswith(">>")][0] :]
            if typed[-1] != "bye .":
                screen[len(shown) - 1] = screen[len(shown) - 1].replace("^D", "")
            where = os.path.realpath(directory.path)
            same = lambda row: re.sub(r"[0-9]+\.[0-9] s\b", "N s",
                                      re.sub(r"/home/anna/[a-z]+", where, row))
            self.assertEqual([same(row) for row in screen[: len(shown)]],
                             [same(row) for row in shown])
        finally:
            directory.remove()


class ReadingAtATerminal(unittest.TestCase):
    """A file large enough that its reading takes a second or more: a few
    megabytes of text, repeated as often as this build (optimised, or under a
    memory checker) needs."""

    @classmethod
    def setUpClass(cls):
        maker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "make_text.py")
        text = subprocess.run([sys.executable, maker, "6"], capture_output=True, check=True).stdout
        trial = Directory()
        try:
            with open(trial.file("big.txt"), "wb") as file:
                file.write(text)
            # Processor time, which other work on the machine changes little: the
            # reading's time on the clock is at least that.
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            run_piped(trial.path, b"anna\nread a file . big.txt\nbye .\n")
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            seconds = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
        finally:
            trial.remove()
        # The repeats are known facts, learnt faster than the trial's new ones: aim high.
        cls.text = text * max(1, math.ceil(4.0 / max(seconds, 0.01)))

    def setUp(self):
        self.directory = Directory()
        with open(self.directory.file("big.txt"), "wb") as file:
            file.write(self.text)

    def tearDown(self):
        self.directory.remove()

    SUMMARY = re.compile(r"-- (read|Ctrl-C stopped reading) big\.txt: ([0-9,]+) facts? learnt "
                         r"\(([0-9,]+) new\), ([0-9,]+) sentences? not understood, [0-9.]+ s")

    def read_big_file(self, stop, environment=None):
        person = Person(self.directory.path, environment=environment)
        person.wait_for("Your name:")
        person.enter(b"anna", reply="\n")
        person.type(b"read a file . big.txt" + ENTER)
        if stop:
            person.wait_for("reading [")
            os.write(person.master, CTRL_C)
        person.wait_for(" not understood, ", timeout=READING_WAIT)
        person.wait_for(">>")
        person.type(b"bye ." + ENTER)
        self.assertEqual(person.finish(), 1)
        screen = person.screen()
        summary = [line for line in screen if self.SUMMARY.match(line)]
        self.assertEqual(len(summary), 1, screen)
        number = lambda text: int(text.replace(",", ""))
        kind, learnt, new, _ = self.SUMMARY.match(summary[0]).groups()
        self.assertEqual(kind, "Ctrl-C stopped reading" if stop else "read")
        # The bar was drawn on one line and cleared: none of it stays on the screen.
        self.assertIn(b"reading [", person.output)
        bar = rb"reading \[#*\.*\] +[0-9]+%  [0-9.]+ MB/s  [0-9.]+ s left"
        if environment is None:
            self.assertRegex(person.output, rb"\r\x1b\[2m" + bar + rb"\x1b\[22m\x1b\[K")
        else:  # redrawn over with blanks, no escape sequence
            self.assertRegex(person.output, rb"\r" + bar + rb"(\^C)?\r +\r")
            self.assertNotIn(b"\x1b[2m", person.output)
        self.assertFalse([line for line in screen if "reading [" in line], screen)
        place = screen.index(summary[0])
        self.assertEqual(screen[place - 3 : place + 2],
                         [">>read a file . big.txt", "", "File name:", summary[0], ">>bye ."])
        saved = re.search(r"-- saved ([0-9,]+) facts", "\n".join(screen))
        self.assertEqual(number(saved.group(1)), number(new))
        return number(learnt), number(new)

    def test_progress_then_a_summary(self):
        learnt, new = self.read_big_file(stop=False)
        self.assertGreater(new, 10000)
        self.assertGreaterEqual(learnt, new)
        piped = Directory()
        try:
            shutil.copy(self.directory.file("big.txt"), piped.file("big.txt"))
            run_piped(piped.path, b"anna\nread a file . big.txt\nbye .\n")
            self.assertEqual(self.directory.read("memory.ia"), piped.read("memory.ia"))
        finally:
            piped.remove()

    def test_ctrl_c_stops_a_reading_and_keeps_what_was_learnt(self):
        learnt, new = self.read_big_file(stop=True, environment={"NO_COLOR": "1"})
        self.assertGreater(new, 0)
        full = Directory()
        try:
            shutil.copy(self.directory.file("big.txt"), full.file("big.txt"))
            run_piped(full.path, b"anna\nread a file . big.txt\nbye .\n")
            self.assertLess(len(self.directory.read("memory.ia")), len(full.read("memory.ia")))
        finally:
            full.remove()


class AwayFromATerminal(unittest.TestCase):
    def test_pipes_get_the_dialogues_own_bytes_and_no_note(self):
        # The lines that give every kind of note at a terminal, ending without "bye .".
        lines = ["anna"] + [line for line, _ in NOTES_SESSION]
        expected = (
            BANNER + "\nYour name:\n>>"
            ">>"  # ^ with nothing known
            "I don't know\n>>"  # the sentence of "happy." and the question after it
            + ">>" * 7  # statements stored, known, linked and not learnt
            + "I don't know\n>>" * 2
            + "john    is    rich  \n>>"
            "john    is    happy  \nmary    is    sad  \n>>"
            ">>"  # good .
            "john    is    rich  \n>>"
            "\nYou:I:>>"
            "hi  there  \n>>"
            ">>>>"
        ).encode()
        for arguments, environment in (([], {}), (["--plain"], {}), ([], {"TERM": "dumb"})):
            with self.subTest(arguments=arguments, environment=environment):
                directory = Directory()
                try:
                    done = subprocess.run(
                        [BINARY] + arguments, cwd=directory.path,
                        input="".join(line + "\n" for line in lines).encode(),
                        capture_output=True, timeout=WAIT, env=dict(os.environ, **environment))
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stdout, expected)
                    self.assertEqual(done.stderr, b"")
                finally:
                    directory.remove()

    def test_one_terminal_side_changes_no_byte(self):
        reference = Directory()
        try:
            printed, status = run_piped(reference.path, DIALOGUE)
            self.assertEqual(status, 1)
            self.assertIn(b"extra  john    is    happy  \n", printed)  # the last question
            stored = reference.read("memory.ia")
            answers = reference.read("spdans.ia")
            self.assertFalse(os.path.exists(reference.file(HISTORY)))
        finally:
            reference.remove()
        for side in ("output", "input"):
            with self.subTest(terminal=side):
                directory = Directory()
                try:
                    got, status = run_with_one_terminal(directory.path, DIALOGUE, side)
                    self.assertEqual(status, 1)
                    self.assertEqual(got, printed)
                    self.assertEqual(directory.read("memory.ia"), stored)
                    self.assertEqual(directory.read("spdans.ia"), answers)
                    self.assertFalse(os.path.exists(directory.file(HISTORY)))
                finally:
                    directory.remove()


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    BINARY, VERBS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
