"""Reads what factchat-export wrote with real parsers and prints it one item a line.

  json   standard input is JSON: the counter, then each fact's fields
  csv    standard input is CSV: each row as a JSON array
  graph  standard input is Graphviz's own JSON of a laid-out graph: clusters with
         their members, nodes with their look, edges by node name (sorted)
  svg    standard input is SVG: the rendered text of every node and cluster (sorted)
Any parser error ends the script with a traceback and a non-zero status.
"""
import csv
import io
import json
import sys
import xml.etree.ElementTree as ElementTree


def show(value):
    return json.dumps(value)  # plain ASCII: other characters as \u escapes


def read_json(data):
    memory = json.loads(data.decode("utf-8"))  # strict: no control bytes, valid UTF-8
    print("next_number", memory["next_number"])
    for fact in memory["facts"]:
        print(" ".join(show(fact[key]) for key in
                       ("subject", "verb", "object", "type", "time", "good", "number",
                        "why", "so")))


def read_csv(data):
    text = data.decode("utf-8")
    for row in csv.reader(io.StringIO(text, newline=""), strict=True):
        print(show(row))


def read_graph(data):
    graph = json.loads(data)
    objects = graph.get("objects", [])
    clustered = set()
    for item in objects:
        if "nodes" in item:
            members = [objects[i]["name"] for i in item["nodes"]]
            clustered.update(members)
            print("cluster", show(item["label"]), " ".join(members))
    for item in objects:
        if "nodes" in item:
            continue
        look = [item.get(key, "") for key in ("shape", "style", "fillcolor")]
        place = "" if item["name"] in clustered else " (outside)"
        print("node", item["name"], show(item["label"]), " ".join(look) + place)
    edges = [f"edge {objects[edge['tail']]['name']} -> {objects[edge['head']]['name']}"
             for edge in graph.get("edges", [])]
    print("\n".join(sorted(edges)))  # Graphviz may store them in an order of its own


def read_svg(data):
    space = "{http://www.w3.org/2000/svg}"
    root = ElementTree.fromstring(data)
    lines = []
    for group in root.iter(space + "g"):
        kind = group.get("class")
        if kind not in ("node", "cluster"):
            continue
        title = group.find(space + "title").text
        texts = [text.text or "" for text in group.iter(space + "text")]
        lines.append(f"{kind} {title} {show(texts)}")
    print("\n".join(sorted(lines)))


modes = {"json": read_json, "csv": read_csv, "graph": read_graph, "svg": read_svg}
sys.stdout.reconfigure(encoding="utf-8")
modes[sys.argv[1]](sys.stdin.buffer.read())
