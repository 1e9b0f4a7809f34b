#!/usr/bin/env python3
"""Reads the front-panel picture as a program and as a person would.

    check_svg.py SVG PNG

Parses SVG with Python's XML parser (expat), renders it to PNG with
rsvg-convert (Debian librsvg2-bin) and reads the rendered pixels with PIL
(Debian python3-pil). Prints one JSON document: the root's size and data
attributes; every element that carries data-port, data-led, data-psu,
data-tray or data-fan with its data attributes, its <title> and the colour
of the rendered pixel at the centre of its body (its child of class "body");
and the legend's swatches by row and state with their centre pixels.

Exits 1, saying why, when the file is no well-formed XML, is no SVG
document, or rsvg-convert fails or says anything on standard error.
"""
import json
import subprocess
import sys
import xml.etree.ElementTree as ET

from PIL import Image

SVG = "{http://www.w3.org/2000/svg}"
KINDS = ("port", "led", "psu", "tray", "fan")


def centre(body):
    tag = body.tag[len(SVG):]
    if tag == "rect":
        return (float(body.get("x")) + float(body.get("width")) / 2,
                float(body.get("y")) + float(body.get("height")) / 2)
    if tag == "circle":
        return float(body.get("cx")), float(body.get("cy"))
    raise ValueError(f"a body of unknown shape <{tag}>")


def body_of(element):
    for child in element:
        if child.get("class") == "body":
            return child
    raise ValueError(f"an element with {element.attrib} has no body")


def pixel(image, element):
    x, y = centre(body_of(element))
    r, g, b = image.getpixel((int(x), int(y)))[:3]
    return f"#{r:02x}{g:02x}{b:02x}"


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    svg, png = argv[1], argv[2]
    try:
        root = ET.parse(svg).getroot()
    except ET.ParseError as e:
        print(f"{svg}: not well-formed XML: {e}")
        return 1
    if root.tag != SVG + "svg":
        print(f"{svg}: the root is {root.tag}, not an SVG element")
        return 1
    render = subprocess.run(["rsvg-convert", "--format", "png", "--output", png, svg],
                            capture_output=True, text=True, check=False)
    if render.returncode != 0 or render.stderr:
        print(f"rsvg-convert: status {render.returncode}: {render.stderr}")
        return 1
    image = Image.open(png).convert("RGB")
    out = {"width": root.get("width"), "height": root.get("height"),
           "image": list(image.size),
           "platform": root.get("data-platform"), "time": root.get("data-time")}
    for kind in KINDS:
        out[kind] = []
    legend = {}
    for element in root.iter():
        data = {k[len("data-"):]: v for k, v in element.attrib.items() if k.startswith("data-")}
        if "legend" in data:
            legend.setdefault(data["legend"], {})[data["state"]] = pixel(image, element)
            continue
        kind = next((k for k in KINDS if k in data), None)
        if kind is None or element.tag == SVG + "svg":
            continue
        title = element.find(SVG + "title")
        data["title"] = title.text if title is not None else None
        data["pixel"] = pixel(image, element)
        out[kind].append(data)
    out["legend"] = legend
    print(json.dumps(out, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
