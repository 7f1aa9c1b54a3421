"""The bench's tables, in Markdown that the README can take as it is."""

import statistics

import refmodel

PROFILE_ORDER = ["Langsames 4G", "4G", "Kabel"]
SETUP_LABEL = {"raw": "unkomprimiert", "static": "vorkomprimiert", "dynamic": "gzip 1 im Flug"}
ENCODING = {"raw": "raw", "static": "br", "dynamic": "gzip"}


def _fmt(x, digits=2):
    return f"{x:.{digits}f}".replace(".", ",")


def _runs(results, client, profile, page_set, http, setup):
    return [r for r in results["runs"] if r["client"] == client and r["profile"] == profile
            and r["set"] == page_set and r["http"] == http and r["setup"] == setup and not r["failed"]]


def _delta(run, direction, key):
    return run["linkAfter"][direction][key] - run["linkBefore"][direction][key]


def served_bytes(results, page_set, setup):
    """{file: body bytes the server sends} for a set-up: the file, its .br,
    or what curl counted of nginx's gzip on the fly."""
    rows = {r["path"]: r for r in results["files"][page_set]["rows"]}
    if setup == "raw":
        return {p: r["bytes"] for p, r in rows.items()}
    if setup == "static":
        return {p: r["brotliBytes"] for p, r in rows.items()}
    sizes = {}
    for run in results["runs"]:
        if run["client"] == "curl" and run["set"] == page_set and run["setup"] == "dynamic":
            for f in run["files"]:
                sizes[f["url"].split(f"/{page_set}/", 1)[1]] = f["body"]
    return sizes


def case_figures(results, profile, page_set, http, setup):
    """Medians and spreads of one case, the model's figures, and what
    crossed the link."""
    chromium = _runs(results, "chromium", profile, page_set, http, setup)
    curl = _runs(results, "curl", profile, page_set, http, setup)
    if not chromium:
        return None
    secs = [r["seconds"] for r in chromium]
    curl_secs = [r["seconds"] for r in curl]
    body = sum(served_bytes(results, page_set, setup).values())
    down = statistics.median(_delta(r, "down", "ipBytes") for r in chromium)
    model = {}
    for availability in ("100", "90"):
        key = f"{page_set}|{profile}|{http}|{ENCODING[setup]}|{availability}"
        model[availability] = results["ladograf"][key]["seconds"]
    return {
        "median": statistics.median(secs), "min": min(secs), "max": max(secs),
        "curlMedian": statistics.median(curl_secs) if curl_secs else float("nan"),
        "curlMin": min(curl_secs) if curl_secs else float("nan"),
        "curlMax": max(curl_secs) if curl_secs else float("nan"),
        "model100": model["100"], "model90": model["90"],
        "bodyBytes": body, "downIpBytes": down,
        "connections": statistics.median(_delta(r, "up", "syns") for r in chromium),
        "drops": statistics.median(_delta(r, "down", "drops") for r in chromium),
    }


def tables(results, sets):
    out = []
    out.append("#### Die Strecke\n")
    out.append("| Verbindung | Ping Soll | Ping gemessen | ÷ Soll | IP-Rate (UDP) | ÷ Soll | "
               "Nutzdaten UDP | ÷ Soll | IP-Rate TCP | ÷ Soll |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name in PROFILE_ORDER:
        v = results["verification"].get(name)
        if not v:
            continue
        out.append(f"| {name} | {_fmt(v['expectedPingMs'])} ms | {_fmt(v['pingMs'])} ms | "
                   f"{_fmt(v['pingMs'] / v['expectedPingMs'], 3)} | {_fmt(v['linkKbit'], 1)} kbit/s | "
                   f"{_fmt(v['linkKbit'] / v['expectedLinkKbit'], 3)} | {_fmt(v['udpGoodputKbit'], 1)} kbit/s | "
                   f"{_fmt(v['udpGoodputKbit'] / v['expectedUdpGoodputKbit'], 3)} | "
                   f"{_fmt(v['tcpLinkKbit'], 1)} kbit/s | {_fmt(v['tcpLinkKbit'] / v['expectedLinkKbit'], 3)} |")
    out.append("")
    out.append("Ping Soll: Umlaufzeit des Profils, zweimal 84 Byte serialisiert und die Umlaufzeit der "
               f"Maschine selbst (die Strecke ohne Verzögerung: {_fmt(results.get('basePingMs', 0.0), 3)} ms). "
               "IP-Rate und Nutzdaten UDP: ein Strom von 1500-Byte-Paketen über der Rate, ab der ersten "
               "Sekunde gezählt (Soll: die Rate, und die Rate × 1472/1500). IP-Rate TCP: was während eines "
               "Downloads über HTTP ab 1,5 s Daten ankam; TCP bleibt unter der Rate, wo es Pakete "
               "verliert.\n")

    for page_set in sets:
        files = results["files"].get(page_set)
        if not files:
            continue
        total = files["totals"]["bytes"]
        out.append(f"#### Seitensatz „{page_set}“: {files['totals']['rows']} Dateien, {total} Byte\n")
        out.append("| Verbindung | HTTP | Server | Chromium Median (Spanne) | curl Median | Ladograf heute | "
                   "÷ gemessen | bei 90 % | ÷ gemessen | Referenzmodell | ÷ gemessen | Leitung ÷ Dateien |")
        out.append("|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for name in PROFILE_ORDER:
            for http in ("2", "1.1"):
                for setup in ("raw", "static", "dynamic"):
                    c = case_figures(results, name, page_set, http, setup)
                    if not c:
                        continue
                    ref = refmodel.case_seconds(results, name, page_set, http, setup)
                    ref_cells = (f"{_fmt(ref)} s | {_fmt(ref / c['median'], 3)}" if ref else "– | –")
                    out.append(
                        f"| {name} | {http} | {SETUP_LABEL[setup]} | {_fmt(c['median'], 3)} s "
                        f"({_fmt(c['min'], 3)}–{_fmt(c['max'], 3)}) | {_fmt(c['curlMedian'], 3)} s | "
                        f"{_fmt(c['model100'])} s | {_fmt(c['model100'] / c['median'], 3)} | "
                        f"{_fmt(c['model90'])} s | {_fmt(c['model90'] / c['median'], 3)} | {ref_cells} | "
                        f"{_fmt(c['downIpBytes'] / c['bodyBytes'], 3)} |")
        out.append("")

    out.append("Chromium: vom Beginn der ersten Anfrage bis zum Ende der letzten Antwort (DevTools), "
               "kalt: jede Messung in einem neuen, leeren Browserkontext (eigener Speicher, eigene "
               "Verbindungen), Cache aus, der Browser je Verbindung neu mit leerem Profilordner; über "
               "HTTP/2 zuerst die Seite, die übrigen Dateien, sobald ihre Anfrage gesendet ist, über "
               "HTTP/1.1 alle zugleich. curl: der ganze Aufruf, parallel. Referenzmodell: "
               "`bench/browser/refmodel.py`. "
               "Ladograf heute: `--connections today --availability 100 --rtt profile` mit `--encoding` "
               "raw, br (vorkomprimiert) bzw. gzip (im Flug); „bei 90 %“: dieselbe Frage mit der "
               "Vorgabe `--availability 90`. Leitung ÷ Dateien: IP-Bytes vom Server zum Browser, "
               "wie die Verzögerungsstrecke sie zählte, geteilt durch die Bytes der Antwortkörper.\n")

    for page_set in sets:
        files = results["files"].get(page_set)
        if not files:
            continue
        gz1 = served_bytes(results, page_set, "dynamic")
        got = _received_bodies(results, page_set)
        out.append(f"#### Dateien im Seitensatz „{page_set}“\n")
        out.append("| Datei | Byte | Ladograf gzip | Ladograf Brotli | Chromium erhielt vorkomprimiert | "
                   "gzip 1 (nginx) | gzip 1 ÷ Ladograf gzip |")
        out.append("|---|---:|---:|---:|---:|---:|---:|")
        for row in files["rows"]:
            path = row["path"]
            br_got = got.get(path, "–")
            g1 = gz1.get(path)
            ratio = _fmt(g1 / row["gzipBytes"], 3) if g1 else "–"
            out.append(f"| {path} | {row['bytes']} | {row['gzipBytes']} | {row['brotliBytes']} | {br_got} | "
                       f"{g1 if g1 is not None else '–'} | {ratio} |")
        out.append("")
    out.append("Chromium erhielt: die Länge des Antwortkörpers, wie Chromium sie bei vorkomprimierten "
               "Dateien meldete (Content-Length, gleich in allen Läufen, sonst steht „uneinheitlich“); "
               "gzip 1: was curl von nginx' Kompression im Flug erhielt.\n")
    return "\n".join(out)


def _received_bodies(results, page_set):
    """{file: the body length Chromium was told for precompressed files}."""
    seen = {}
    for run in results["runs"]:
        if run["client"] != "chromium" or run["set"] != page_set or run["setup"] != "static":
            continue
        for f in run["files"]:
            path = f["url"].split(f"/{page_set}/", 1)[1]
            length = (f.get("headers") or {}).get("content-length")
            seen.setdefault(path, set()).add(int(length) if length else None)
    return {p: (next(iter(v)) if len(v) == 1 else "uneinheitlich") for p, v in seen.items()}


if __name__ == "__main__":
    # Writes the tables again from a run's results (OUT_DIR/results.json),
    # e.g. after the reference model changed.
    import json
    import os
    import sys

    out_dir = sys.argv[1]
    with open(os.path.join(out_dir, "results.json")) as f:
        results = json.load(f)
    text = tables(results, results["sets"])
    with open(os.path.join(out_dir, "results.md"), "w") as f:
        f.write(text)
    print(text)
