#!/usr/bin/python3
# The program as a screen reader sees it, through the desktop's accessibility bus (AT-SPI): the
# windows' buttons with their names and roles, the pages' content, the exit box; the buttons
# pressed through their actions, as a screen reader's user presses them. Roles are compared by
# value: their names changed with at-spi2-core ("push button", then "button").
#
#   atspi-tree.py PID
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

pid = int(sys.argv[1])


def step(text):
    print(f"-- {text}", flush=True)


def fail(text):
    print(f"FAIL (atspi): {text}", file=sys.stderr, flush=True)
    sys.exit(1)


def wait_for(what, find, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # a node that went while it was read
            found = None
        if found:
            return found
        time.sleep(0.3)
    fail(f"{what}: not there after {seconds} s\n{describe()}")


def nodes(root, depth=0):
    """`root` and what lies under it; a part that goes while it is read (a page loading again)
    is passed over."""
    try:
        root.getRole()
        count = root.childCount
    except GLib.Error:
        return
    yield root
    if depth > 20:
        return
    for i in range(count):
        try:
            child = root.getChildAtIndex(i)
        except GLib.Error:
            continue
        if child is not None:
            yield from nodes(child, depth + 1)


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def role_of(node):
    try:
        return node.getRole()
    except GLib.Error:
        return None


def name_of(node):
    try:
        return node.name
    except GLib.Error:
        return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def windows():
    app = program()
    return [app.getChildAtIndex(i) for i in range(app.childCount)] if app else []


def buttons(window):
    return {name_of(n): n for n in nodes(window) if role_of(n) == pyatspi.ROLE_PUSH_BUTTON}


def window_with(button):
    """The shown window that has a push button named `button`."""
    for w in windows():
        if showing(w) and button in buttons(w):
            return w
    return None


def describe():
    if program() is None:
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        return "no application of pid %d on the bus; there: %s" % (
            pid, ", ".join(f"{a.name!r} pid {a.get_process_id()}" for a in apps if a))
    out = []
    for w in windows():
        try:
            out.append(f"{w.getRoleName()} {w.name!r} showing={showing(w)}: "
                       + ", ".join(sorted(buttons(w))))
        except Exception as e:
            out.append(f"? {e}")
    return "\n".join(out)


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    fail(f"{node.name!r} has no press action")


def in_page(window, role, name):
    return next((n for n in nodes(window) if role_of(n) == role and name_of(n) == name), None)


def activate_launcher():
    """The launcher (1127 x 621) made the active window by the window manager, so that the keys
    go to it: the program shows it again, and the manager gives it the keyboard in its own time."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Varnel$"],
                           capture_output=True, text=True).stdout.split()
    for window in found:
        size = subprocess.run(["xdotool", "getwindowgeometry", window],
                              capture_output=True, text=True).stdout
        if "1127x621" in size:
            subprocess.run(["xdotool", "windowactivate", "--sync", window])
            return True
    return False


def start_game(launcher):
    """The first server's link, focused through the tree, followed with Enter."""
    link = wait_for("the start page's first server in the tree",
                    lambda: in_page(launcher, pyatspi.ROLE_LINK, "1区 晨曦之地"))
    wait_for("the launcher active", activate_launcher)
    time.sleep(0.5)
    link.queryComponent().grabFocus()
    time.sleep(0.5)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    return wait_for("the game window", lambda: window_with("换服"))


step("the launcher's buttons, each a named push button that can be pressed")
launcher = wait_for("the launcher", lambda: window_with("官方网站"))
expected = {"官方网站", "游戏论坛", "充值中心", "客服中心", "清除缓存", "最小化", "退出"}
missing = expected - set(buttons(launcher))
if missing:
    fail(f"the launcher's buttons lack {sorted(missing)}\n{describe()}")
for name in expected:
    node = buttons(launcher)[name]
    action = node.queryAction()
    if "Press" not in [action.getName(i) for i in range(action.nActions)]:
        fail(f"{name} cannot be pressed")

step("the start page's heading and links")
wait_for("the start page's heading",
         lambda: in_page(launcher, pyatspi.ROLE_HEADING, "选择服务器"))
links = [name_of(n) for n in nodes(launcher) if role_of(n) == pyatspi.ROLE_LINK]
if "6区 星火战场（WebGL）" not in links:
    fail(f"the start page's links: {links}")

step("the game window's title bar, and its page")
game = start_game(launcher)
missing = {"换服", "刷新", "隐藏", "最小化", "最大化", "退出"} - set(buttons(game))
if missing:
    fail(f"the game window's buttons lack {sorted(missing)}\n{describe()}")
wait_for("the game page's heading", lambda: in_page(game, pyatspi.ROLE_HEADING, "演示游戏"))

step("换服 pressed from the tree: back to the launcher")
press(buttons(game)["换服"])
wait_for("the launcher again", lambda: window_with("官方网站"))
wait_for("the game window hidden", lambda: not showing(game))

step("退出 pressed from the tree: the exit box, read and answered from the tree")
game = start_game(wait_for("the launcher", lambda: window_with("官方网站")))
press(buttons(game)["退出"])


def exit_box():
    for w in windows():
        if showing(w) and any(n.name.startswith("是") for n in buttons(w).values()):
            return w
    return None


box = wait_for("the exit box", exit_box)
texts = [n.name for n in nodes(box) if n.name]
if box.name != "呜呜呜。。。" or not any(name.startswith("否") for name in buttons(box)):
    fail(f"the exit box reads {box.getRoleName()} {box.name!r}: {texts}")
press(next(n for name, n in buttons(box).items() if name.startswith("是")))
print("the tree said what it should", flush=True)
