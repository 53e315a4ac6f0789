#!/usr/bin/env python3
"""Writes the nine navigation-tile animations to assets/lottie/<LABEL>.json.

Each is a 600 x 800 scene on a soft background: simple shapes that move in a
3-second loop whose last frame equals its first, and no text (the tile writes
its label over the foot of the picture, so the lower fifth stays quiet).
"""
import json
import math
import os
import sys

W, H, FR, OP = 600, 800, 30, 90


def rgb(hexcolor):
    h = hexcolor.lstrip('#')
    return [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [1]


def static(v):
    return {"a": 0, "k": v}


def anim(values, times=None):
    """Keyframes that ease in and out; the caller repeats the first value last.

    Every key but the last holds its start value, its end value (the next
    key's start) and its easing; the last key only marks where the loop ends.
    """
    times = times or [round(i * OP / (len(values) - 1)) for i in range(len(values))]
    vals = [v if isinstance(v, list) else [v] for v in values]
    keys = []
    for k in range(len(vals) - 1):
        n = len(vals[k])
        keys.append({"t": times[k], "s": vals[k], "e": vals[k + 1],
                     "i": {"x": [0.45] * n, "y": [1] * n}, "o": {"x": [0.55] * n, "y": [0] * n}})
    keys.append({"t": times[-1]})
    return {"a": 1, "k": keys}


def transform(p=(0, 0), r=0, s=100, o=100, a=(0, 0)):
    def prop(v, vec):
        if isinstance(v, dict):
            return v
        return static(list(v) if vec else v)
    sv = s if isinstance(s, dict) else static([s, s])
    return {"ty": "tr", "p": prop(p, True), "a": prop(a, True), "s": sv, "r": prop(r, False), "o": prop(o, False)}


def fill(color, opacity=100):
    return {"ty": "fl", "c": static(rgb(color)), "o": static(opacity), "r": 1}


def stroke(color, width):
    return {"ty": "st", "c": static(rgb(color)), "o": static(100), "w": static(width), "lc": 2, "lj": 2}


def ellipse(w, h=None, p=(0, 0)):
    return {"ty": "el", "p": static(list(p)), "s": static([w, h if h is not None else w]), "d": 1}


def rect(w, h, r=0, p=(0, 0)):
    return {"ty": "rc", "p": static(list(p)), "s": static([w, h]), "r": static(r), "d": 1}


def star(points, outer, inner, roundness=20):
    return {"ty": "sr", "sy": 1, "d": 1, "pt": static(points), "p": static([0, 0]), "r": static(0),
            "or": static(outer), "ir": static(inner), "os": static(roundness), "is": static(roundness)}


def group(items, **tr):
    return {"ty": "gr", "it": items + [transform(**tr)]}


_ind = [0]


def layer(shapes, **tr):
    _ind[0] += 1
    ks = {"o": static(100), "r": static(0), "p": static([0, 0, 0]), "a": static([0, 0, 0]), "s": static([100, 100, 100])}
    for key, value in tr.items():
        ks[key] = value
    return {"ddd": 0, "ind": _ind[0], "ty": 4, "nm": "l%d" % _ind[0], "sr": 1, "ks": ks, "ao": 0,
            "shapes": shapes, "ip": 0, "op": OP, "st": 0, "bm": 0}


def background(top, bottom_hill):
    return [layer([group([rect(W, H, p=(W / 2, H / 2)), fill(top)])]),
            layer([group([ellipse(1100, 520, p=(W / 2, H + 60)), fill(bottom_hill)])])]


def scene(name, layers, bg, hill):
    _ind[0] = 0
    return {"v": "5.7.4", "fr": FR, "ip": 0, "op": OP, "w": W, "h": H, "nm": name, "ddd": 0, "assets": [],
            "layers": list(reversed(background(bg, hill) + layers))}


def bob(dy, phase=0):
    """A vertical bob of dy around 0, starting at its middle (loops cleanly)."""
    n = 5
    vals = [[0, dy * math.sin(2 * math.pi * (i / (n - 1)) + phase)] for i in range(n)]
    vals[-1] = vals[0]
    return anim(vals)


def science():
    orbit = "#3F6FB5"
    items = []
    for k, angle in enumerate((0, 60, 120)):
        items.append(group([ellipse(360, 130), stroke(orbit, 10)], r=angle))
    atom = layer([group(items), group([ellipse(80), fill("#FD9A9E")])], p=static([300, 330, 0]),
                 r=anim([0, 180, 360]))
    electrons = []
    for k, angle in enumerate((0, 120, 240)):
        electrons.append(group([ellipse(34, p=(180, 0)), fill("#FFD166")], r=angle))
    spin = layer(electrons, p=static([300, 330, 0]), r=anim([0, -360]))
    bubbles = [layer([group([ellipse(26 + 10 * i), fill("#FFFFFF", 70)])],
                     p=anim([[110 + 380 * (i % 2), 560 - 40 * i, 0], [110 + 380 * (i % 2), 500 - 40 * i, 0],
                             [110 + 380 * (i % 2), 560 - 40 * i, 0]])) for i in range(3)]
    return scene("SCIENCE", [atom, spin] + bubbles, "#BFE3F2", "#8CC8DF")


def gear(teeth, outer, color, hole="#FFFFFF"):
    # Earlier shapes draw on top: hub, ring, then the toothed wheel.
    return [group([ellipse(outer * 0.45), fill(color)]), group([ellipse(outer * 0.75), fill(hole)]),
            group([star(teeth, outer, outer * 0.8, 0), fill(color)])]


def engineering():
    g1 = layer(gear(10, 120, "#569FA8", "#E6F2F3"), p=static([240, 300, 0]), r=anim([0, 360]))
    g2 = layer(gear(8, 90, "#F29E4C", "#FFF1E0"), p=static([420, 445, 0]), r=anim([18, 18 - 450]))
    bolt = layer([group([rect(40, 120, 12), fill("#7A8C99")]), group([rect(90, 30, 10, p=(0, -60)), fill("#7A8C99")])],
                 p=static([140, 520, 0]), r=anim([-10, 10, -10]))
    return scene("ENGINEERING", [g1, g2, bolt], "#D5EEF0", "#A9D7DB")


def art():
    palette = [group([ellipse(380, 300), fill("#F7D9B0")]), group([ellipse(70, 60, p=(90, 60)), fill("#FDF5EA")])]
    dots = [("#E63946", (-110, -40)), ("#FFD166", (-30, -95)), ("#06D6A0", (70, -80)), ("#118AB2", (-120, 60))]
    shapes = palette
    pal = layer(shapes, p=static([300, 340, 0]), r=anim([-6, 6, -6]))
    blobs = []
    for i, (c, (x, y)) in enumerate(dots):
        s = anim([[100, 100], [125, 125], [100, 100]], [0, 45 + 0 * i, OP])
        blobs.append(layer([group([ellipse(64), fill(c)], s=s)], p=static([300 + x, 340 + y, 0]),
                           r=anim([-6, 6, -6])))
    brush = layer([group([rect(24, 220, 12, p=(0, 0)), fill("#8D5A3B")]),
                   group([ellipse(46, 80, p=(0, -130)), fill("#E63946")])],
                  p=anim([[470, 520, 0], [500, 500, 0], [470, 520, 0]]), r=static(30))
    return scene("ART", [pal] + blobs + [brush], "#FBE3EF", "#F3BBD6")


def sensing():
    rings = []
    for i in range(3):
        size = anim([[60 + 120 * i, 60 + 120 * i], [180 + 120 * i, 180 + 120 * i], [60 + 120 * i, 60 + 120 * i]])
        op = anim([100, 30, 100])
        ring = {"ty": "el", "p": static([0, 0]), "s": size, "d": 1}
        rings.append(layer([group([ring, stroke("#569FA8", 14)], o=op)], p=static([300, 320, 0])))
    core = layer([group([ellipse(90), fill("#FD9A9E")])], p=static([300, 320, 0]), s=anim([[100, 100, 100], [115, 115, 100], [100, 100, 100]]))
    thermo = layer([group([rect(36, 180, 18, p=(0, -60)), fill("#FFFFFF")]), group([ellipse(70, p=(0, 40)), fill("#E63946")]),
                    group([rect(16, 120, 8, p=(0, -30)), fill("#E63946")], s=anim([[100, 60], [100, 120], [100, 60]]))],
                   p=static([110, 560, 0]))
    return scene("SENSING", rings + [core, thermo], "#DDF3E4", "#AEDDBE")


def datalogging():
    bars = []
    heights = [(140, 240), (220, 120), (100, 260), (190, 150)]
    colors = ["#569FA8", "#FD9A9E", "#FFD166", "#06D6A0"]
    for i, ((a, b), c) in enumerate(zip(heights, colors)):
        x = 150 + i * 100
        sc = anim([[100, 100], [100, 100 * b / a], [100, 100]])
        bars.append(layer([group([rect(64, a, 10, p=(0, -a / 2)), fill(c)], s=sc)], p=static([x, 560, 0])))
    axis = layer([group([rect(420, 10, 5, p=(0, 0)), fill("#3D4A55")]), group([rect(10, 360, 5, p=(-210, -175)), fill("#3D4A55")])],
                 p=static([300, 565, 0]))
    pen = layer([group([ellipse(30), fill("#3D4A55")])],
                p=anim([[150, 250, 0], [250, 200, 0], [350, 270, 0], [450, 190, 0], [150, 250, 0]]))
    return scene("DATALOGGING", [axis] + bars + [pen], "#FFF1D6", "#FBD9A0")


def control():
    track = layer([group([rect(380, 90, 45), fill("#FFFFFF")]), group([rect(380, 90, 45), stroke("#3D4A55", 8)])],
                  p=static([300, 250, 0]))
    knob = layer([group([ellipse(70), fill("#569FA8")])], p=anim([[160, 250, 0], [440, 250, 0], [160, 250, 0]]))
    lights = []
    for i, c in enumerate(["#E63946", "#FFD166", "#06D6A0"]):
        op = anim([100 if i == 0 else 25, 25, 100 if i == 2 else 25, 100 if i == 0 else 25])
        if i == 1:
            op = anim([25, 100, 25, 25])
        lights.append(layer([group([ellipse(70), fill(c)], o=op)], p=static([300, 390 + 85 * i, 0])))
    box = layer([group([rect(130, 290, 30), fill("#3D4A55")])], p=static([300, 475, 0]))
    return scene("CONTROL", [track, knob, box] + lights, "#E4E8F7", "#BFC8EC")


def coding():
    blocks = []
    colors = ["#F29E4C", "#569FA8", "#A06CD5", "#06D6A0"]
    for i, c in enumerate(colors):
        y = 190 + i * 85
        x = 280 + (i % 2) * 40
        slide = anim([[x - 20, y, 0], [x + 20, y, 0], [x - 20, y, 0]], [0, 45, OP]) if i % 2 else \
            anim([[x + 10, y, 0], [x - 10, y, 0], [x + 10, y, 0]])
        blocks.append(layer([group([rect(300 - 30 * (i % 2), 66, 14), fill(c)]),
                             group([rect(40, 16, 6, p=(-90, -36)), fill(c)])], p=slide))
    cursor = layer([group([rect(14, 60, 4), fill("#3D4A55")], o=anim([100, 0, 100, 0, 100]))], p=static([470, 530, 0]))
    return scene("CODING", blocks + [cursor], "#EDE3F8", "#D2BFEF")


def animator():
    sq = anim([[100, 100], [125, 78], [92, 110], [100, 100]], [0, 30, 50, OP])
    ball = layer([group([ellipse(120), fill("#FD9A9E")], s=sq, a=(0, 60))],
                 p=anim([[300, 520, 0], [300, 520, 0], [300, 330, 0], [300, 520, 0]], [0, 30, 60, OP]))
    shadow = layer([group([ellipse(160, 30), fill("#000000", 18)])], p=static([300, 585, 0]),
                   s=anim([[100, 100, 100], [120, 120, 100], [60, 60, 100], [100, 100, 100]], [0, 30, 60, OP]))
    frames = []
    for i in range(3):
        frames.append(layer([group([rect(90, 70, 8), stroke("#3D4A55", 6)]), group([ellipse(22), fill("#FD9A9E")])],
                            p=static([150 + 150 * i, 120, 0]), o=anim([40, 100, 40], [0, 30 * i + 15, OP])))
    return scene("ANIMATOR", frames + [shadow, ball], "#FFE8D6", "#F8C9A6")


def composer():
    notes = []
    for i, (x, y, c) in enumerate([(190, 330, "#569FA8"), (320, 260, "#FD9A9E"), (440, 360, "#A06CD5")]):
        head = group([ellipse(70, 54), fill(c)], r=-20)
        stem = group([rect(12, 170, 4, p=(30, -85)), fill(c)])
        flag = group([rect(60, 18, 8, p=(56, -160)), fill(c)], r=20)
        notes.append(layer([head, stem, flag], p=static([x, y, 0]),
                           s=static([100, 100, 100])))
        notes[-1]["shapes"] = [group(notes[-1]["shapes"], p=bob(22, i * 2.1))]
    lines = layer([group([rect(460, 6, 3, p=(0, k * 36)), fill("#3D4A55", 60)]) for k in range(5)],
                  p=static([300, 430, 0]))
    return scene("COMPOSER", [lines] + notes, "#E0F1F6", "#B4DDEA")


SCENES = [science, engineering, art, sensing, datalogging, control, coding, animator, composer]

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../assets/lottie")
    for make in SCENES:
        data = make()
        with open(os.path.join(out, data["nm"] + ".json"), "w") as f:
            json.dump(data, f, separators=(",", ":"))
