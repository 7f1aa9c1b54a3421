"""The bench's two page sets, made at run time.

Text, fonts and icons come from web builds on npm (pinned versions, each
tarball checked against its SHA-512 before use, kept in a cache folder
outside the repository); the photos and graphics are drawn by ImageMagick
from fixed seeds; the HTML page is put together from the packages' own
READMEs, so that it compresses as prose in markup does.
"""

import base64
import hashlib
import html
import os
import subprocess
import tarfile
import zlib

# package@version: the registry's SHA-512 of the tarball.
PACKAGES = {
    "bootstrap@5.3.3": "8HLCdWgyoMguSO9o+aH+iuZ+aht+mzW0u3HIMzVu7Srrpv7EBBxTnrFlSCskwdY1+EOFQSm7uMJhNQHkdPcmjg==",
    "bootstrap-icons@1.11.3": "+3lpHrCw/it2/7lBL15VR0HEumaBss0+f/Lb6ZvHISn1mlK83jjFpooTLsMWbIjJMDjDjOExMsTxnXSIT4k4ww==",
    "jquery@3.7.1": "m4avr8yL8kmFN8psrbFFFmB/If14iN5o9nw/NgnnM+kybDJpRsAynV2BsfpTYrTRysYUdADVD7CkUUizgkpLfg==",
    "@fontsource/roboto@5.0.8": "XxPltXs5R31D6UZeLIV1td3wTXU3jzd3f2DLsXI8tytMGBkIsGcc9sIyiupRtA8y73HAhuSCeweOoBqf6DbWCA==",
    "normalize.css@8.0.1": "qizSNPO93t1YUuUhP22btGOo3chcvDFqFaj2TRybP0DMxkHOCTYwp3n34fel4a31ORXy4m1Xq0Gyqpb5m33qIg==",
    "alpinejs@3.14.1": "ICar8UsnRZAYvv/fCNfNeKMXNoXGUfwHrjx7LqXd08zIP95G2d9bAOuaL97re+1mgt/HojqHsfdOLo/A5LuWgQ==",
}


def _tarball_name(package):
    name, version = package.rsplit("@", 1)
    return f"{name.lstrip('@').replace('/', '-')}-{version}.tgz"


def fetch_packages(cache):
    """The tarballs in `cache`, fetched with npm when missing; each checked."""
    os.makedirs(cache, exist_ok=True)
    paths = {}
    for package, sha512 in PACKAGES.items():
        path = os.path.join(cache, _tarball_name(package))
        if not os.path.exists(path):
            subprocess.run(["npm", "pack", "--silent", package], cwd=cache, check=True,
                           stdout=subprocess.DEVNULL)
        with open(path, "rb") as f:
            digest = base64.b64encode(hashlib.sha512(f.read()).digest()).decode()
        if digest != sha512:
            os.remove(path)
            raise SystemExit(f"wirebench: {package} does not match its pinned SHA-512")
        paths[package] = path
    return paths


def _member(tarballs, package, inner):
    with tarfile.open(tarballs[package]) as tar:
        return tar.extractfile("package/" + inner).read()


# (file name in the set, package, path in the package)
_LARGE_FROM_PACKAGES = [
    ("css/bootstrap.min.css", "bootstrap@5.3.3", "dist/css/bootstrap.min.css"),
    ("css/bootstrap-icons.min.css", "bootstrap-icons@1.11.3", "font/bootstrap-icons.min.css"),
    ("css/normalize.css", "normalize.css@8.0.1", "normalize.css"),
    ("js/bootstrap.bundle.min.js", "bootstrap@5.3.3", "dist/js/bootstrap.bundle.min.js"),
    ("js/jquery.min.js", "jquery@3.7.1", "dist/jquery.min.js"),
    ("js/alpine.min.js", "alpinejs@3.14.1", "dist/cdn.min.js"),
    ("fonts/bootstrap-icons.woff2", "bootstrap-icons@1.11.3", "font/fonts/bootstrap-icons.woff2"),
    ("fonts/roboto-300.woff2", "@fontsource/roboto@5.0.8", "files/roboto-latin-300-normal.woff2"),
    ("fonts/roboto-400.woff2", "@fontsource/roboto@5.0.8", "files/roboto-latin-400-normal.woff2"),
    ("fonts/roboto-400-italic.woff2", "@fontsource/roboto@5.0.8", "files/roboto-latin-400-italic.woff2"),
    ("fonts/roboto-700.woff2", "@fontsource/roboto@5.0.8", "files/roboto-latin-700-normal.woff2"),
] + [
    (f"icons/{icon}.svg", "bootstrap-icons@1.11.3", f"icons/{icon}.svg")
    for icon in ("house", "search", "cart", "person", "gear", "star", "heart", "list", "bell", "envelope")
]

_SMALL_FROM_PACKAGES = [
    ("css/normalize.css", "normalize.css@8.0.1", "normalize.css"),
    ("js/alpine.min.js", "alpinejs@3.14.1", "dist/cdn.min.js"),
    ("js/jquery.min.js", "jquery@3.7.1", "dist/jquery.min.js"),
    ("fonts/roboto-400.woff2", "@fontsource/roboto@5.0.8", "files/roboto-latin-400-normal.woff2"),
    ("fonts/roboto-700.woff2", "@fontsource/roboto@5.0.8", "files/roboto-latin-700-normal.woff2"),
] + [
    (f"icons/{icon}.svg", "bootstrap-icons@1.11.3", f"icons/{icon}.svg")
    for icon in ("house", "search", "cart", "person", "gear")
]

# (file name, ImageMagick arguments before the output file)
_PHOTO = ["plasma:fractal", "-blur", "0x1", "-attenuate", "0.3", "+noise", "Gaussian", "-quality", "80"]
_LARGE_IMAGES = [
    ("img/hero.jpg", ["-seed", "11", "-size", "1400x800"] + _PHOTO),
    ("img/teaser.jpg", ["-seed", "12", "-size", "800x500"] + _PHOTO),
    ("img/thumb.jpg", ["-seed", "13", "-size", "480x320"] + _PHOTO),
    ("img/chart.png", ["-seed", "14", "-size", "360x240", "plasma:fractal", "-blur", "0x2", "+dither",
                       "-colors", "16"]),
    ("img/banner.png", ["-size", "600x160", "gradient:#3a6ea5-#e8eef5", "-fill", "#ffffff", "-draw",
                        "roundrectangle 30,30 570,130 12,12", "-fill", "#2b4c7e", "-draw",
                        "circle 90,80 90,110"]),
    ("img/logo.png", ["-size", "160x160", "xc:none", "-fill", "#2b4c7e", "-draw",
                      "roundrectangle 8,8 152,152 24,24", "-fill", "#f2b632", "-draw", "circle 80,80 80,120"]),
    ("img/badge.png", ["-size", "64x64", "xc:none", "-fill", "#c0392b", "-draw", "circle 32,32 32,60"]),
]
_SMALL_IMAGES = [
    ("img/teaser.jpg", ["-seed", "12", "-size", "800x500"] + _PHOTO),
    ("img/logo.png", _LARGE_IMAGES[5][1]),
    ("img/badge.png", _LARGE_IMAGES[6][1]),
]


def _page(title, files, tarballs, paragraphs):
    """An HTML page that names every file of the set, with prose from the
    packages' READMEs; `paragraphs` caps its length."""
    text = []
    for package in ("bootstrap@5.3.3", "jquery@3.7.1", "alpinejs@3.14.1", "bootstrap-icons@1.11.3",
                 "normalize.css@8.0.1"):
        try:
            readme = _member(tarballs, package, "README.md").decode("utf-8", "replace")
        except KeyError:
            continue
        for block in readme.split("\n\n"):
            block = " ".join(line.strip() for line in block.splitlines()).strip()
            if len(block) > 60 and not block.startswith(("```", "|", "<", "[!", "![")):
                text.append(block)
    head = [f'<link rel="stylesheet" href="{f}">' for f in files if f.endswith(".css")]
    head += [f'<link rel="preload" href="{f}" as="font" type="font/woff2" crossorigin>'
             for f in files if f.endswith(".woff2")]
    body = []
    for i, block in enumerate(text[:paragraphs]):
        if i % 6 == 0:
            body.append(f'<section class="container py-3" id="s{i}"><h2 class="h4">Abschnitt {i // 6 + 1}</h2>')
        body.append(f'<p class="lead text-body-secondary">{html.escape(block)}</p>')
        if i % 6 == 5:
            body.append("</section>")
    if len(text[:paragraphs]) % 6:
        body.append("</section>")
    images = [f'<img src="{f}" alt="" loading="eager" class="img-fluid">' for f in files
              if f.endswith((".jpg", ".png", ".svg"))]
    scripts = [f'<script src="{f}" defer></script>' for f in files if f.endswith(".js")]
    return ("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>{title}</title>\n"
            + "\n".join(head) + "\n</head>\n<body>\n<header class=\"navbar bg-body-tertiary\">"
            f"<div class=\"container\"><a class=\"navbar-brand\" href=\"#\">{title}</a></div></header>\n<main>\n"
            + "\n".join(images) + "\n" + "\n".join(body) + "\n</main>\n" + "\n".join(scripts)
            + "\n</body>\n</html>\n").encode()


def build(site, tarballs):
    """Writes both sets under `site` (site/large, site/small) and returns
    {set name: [file names relative to the set, the page first]}."""
    sets = {}
    for name, from_packages, images, paragraphs in (
            ("large", _LARGE_FROM_PACKAGES, _LARGE_IMAGES, 60),
            ("small", _SMALL_FROM_PACKAGES, _SMALL_IMAGES, 14)):
        root = os.path.join(site, name)
        files = []
        for target, package, inner in from_packages:
            path = os.path.join(root, target)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(_member(tarballs, package, inner))
            files.append(target)
        for target, args in images:
            path = os.path.join(root, target)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            # -strip: no time stamps in the files, so that the sizes repeat.
            subprocess.run(["convert"] + args + ["-strip", path], check=True)
            files.append(target)
        page = _page("Seitensatz " + name, files, tarballs, paragraphs)
        with open(os.path.join(root, "index.html"), "wb") as f:
            f.write(page)
        sets[name] = ["index.html"] + files
    return sets


def is_compressible(path):
    """What servers compress: text, not formats compressed in themselves."""
    return path.endswith((".html", ".css", ".js", ".svg", ".json"))


def precompress(root, files):
    """Beside each compressible file its .gz (zlib level 9, as Ladograf
    counts gzip) and .br (brotli -q 11) for gzip_static and brotli_static."""
    for name in files:
        if not is_compressible(name):
            continue
        path = os.path.join(root, name)
        with open(path, "rb") as f:
            data = f.read()
        # wbits 31: a gzip member; zlib writes no name and a zero time, as gzip -n.
        packer = zlib.compressobj(9, zlib.DEFLATED, 31, 8)
        with open(path + ".gz", "wb") as f:
            f.write(packer.compress(data) + packer.flush())
        subprocess.run(["brotli", "-f", "-q", "11", "-o", path + ".br", path], check=True)
