#!/usr/bin/python3
"""ocrcheck: how well an OCR reader reads text drawn with gawi's built-in fonts.

  ocrcheck.py HANPRINT WORK_DIR [--min-english R] [--min-sentences R]
              [--min-syllables R] [--confusions N] [--only TEXT]
              [--scales 1,2,3] [--references]

Three texts that the fonts were never drawn against are rendered with
hanprint, cut into lines, enlarged (1x and 3x unless told, nearest neighbour,
as the window does) and read back line by line by tesseract: random English
words holding every digit and letter 16 times, Korean sentences, and random
syllables with every initial x medial pair both without and with a final,
twice over. Each figure is the share of characters read right: one minus
the edit distance between the text and what was read, over the text's
length, spaces left out on both sides; for Korean the share of jamo read
right follows. The most frequent misreads follow each figure, for Korean
split into the jamo that were taken for others (final _ = none).

With --references the same texts are also drawn with well-known bitmap fonts
of the same cell sizes (and one smooth outline font), where they are
installed, and read the same way, so that the reader's own limits show
beside gawi's figures.

With a --min-* bound the run fails (exit 1) when a figure of gawi's at any
scale is below it; without tesseract (or Pillow) it exits 77 so that a test
can be skipped.
"""
import argparse
import collections
import concurrent.futures
import gzip
import os
import random
import shutil
import subprocess
import sys

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    Image = None

SEED = 20261220
LINE_WIDTH = 316  # hanprint's 320 pixels less its left margin and a spare column
LINE_PITCH = 20  # hanprint's rows per line of text

# Written for this check; they share no wording with the program's own texts.
SENTENCES = """\
오늘 아침에는 바람이 무척 차가웠다
동생이 시장에서 사과를 샀습니다
우리 마을 뒤에는 작은 숲이 있다
겨울 방학에 할머니 댁에 갔어요
그는 창문을 열고 하늘을 보았다
책상 위에 연필과 지우개가 있다
기차가 터널을 지나 바다로 간다
저녁에 친구들과 국수를 먹었다
꽃밭에 나비가 여러 마리 앉았다
선생님께서 숙제를 내 주셨어요
밤새 눈이 내려 길이 하얗게 됐다
강아지가 공을 물고 뛰어왔습니다
엄마는 부엌에서 찌개를 끓이셨다
비가 그치자 무지개가 떠올랐어요
형은 자전거를 타고 학교에 갔다
도서관은 주말에도 문을 엽니다
새로 산 신발이 조금 작은 것 같다
아버지는 낚시를 무척 좋아하신다
할아버지의 시계는 아직 잘 간다
우체국 앞에서 버스를 기다렸다
가을이 되면 나뭇잎이 붉게 물든다
냇가에서 개구리가 울고 있었어요
내일은 일찍 일어나 산에 오르자
이 빵은 밀가루와 쌀로 만들었다
공원 벤치에 노인 두 분이 앉았다
여름밤에 별을 세며 잠이 들었다
동물원에서 코끼리와 곰을 봤어요
그림을 그리는 일은 늘 즐겁다
편지를 쓰고 봉투에 우표를 붙였다
회의는 세 시에 끝날 예정입니다
"""


def width(text):
    return sum(8 if ord(c) < 0x80 else 16 for c in text)


def wrap(words):
    lines, line = [], ""
    for word in words:
        candidate = word if not line else line + " " + word
        if width(candidate) > LINE_WIDTH:
            lines.append(line)
            candidate = word
        line = candidate
    if line:
        lines.append(line)
    return lines


def english(rng):
    # Every digit and letter sixteen times, shuffled into words of 3-7 (a
    # character more or less read right moves the figure by 0.001).
    chars = list("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") * 16
    rng.shuffle(chars)
    words = []
    while chars:
        n = rng.randint(3, 7)
        words.append("".join(chars[:n]))
        del chars[:n]
    return wrap(words)


def syllables(rng):
    # The reader knows only the 2350 common syllables (the ones EUC-KR holds),
    # so every initial x medial pair is taken from them when it is there at
    # all: one syllable without a final and one with, twice over.
    common = [c for c in range(0xAC00, 0xD7A4) if len(chr(c).encode("euc_kr", "ignore")) == 2]
    groups = collections.defaultdict(list)
    for c in common:
        n = c - 0xAC00
        groups[(n // 28, n % 28 != 0)].append(chr(c))
    text = [rng.choice(groups[key]) for key in sorted(groups) for _ in range(2)]
    rng.shuffle(text)
    words = []
    while text:
        n = rng.randint(2, 4)
        words.append("".join(text[:n]))
        del text[:n]
    return wrap(words)


def edit_script(ref, got):
    """Levenshtein distance and the substituted, dropped and added characters."""
    rows, cols = len(ref) + 1, len(got) + 1
    d = [[0] * cols for _ in range(rows)]
    for i in range(rows):
        d[i][0] = i
    for j in range(cols):
        d[0][j] = j
    for i in range(1, rows):
        for j in range(1, cols):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (ref[i - 1] != got[j - 1]))
    errors = collections.Counter()
    i, j = len(ref), len(got)
    while i > 0 or j > 0:
        if i > 0 and j > 0 and d[i][j] == d[i - 1][j - 1] + (ref[i - 1] != got[j - 1]):
            if ref[i - 1] != got[j - 1]:
                errors[ref[i - 1] + ">" + got[j - 1]] += 1
            i, j = i - 1, j - 1
        elif i > 0 and d[i][j] == d[i - 1][j] + 1:
            errors[ref[i - 1] + ">-"] += 1
            i -= 1
        else:
            errors["->" + got[j - 1]] += 1
            j -= 1
    return d[-1][-1], errors


INITIALS = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"
MEDIALS = "ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ"
FINALS = "_ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ"


def jamo_misreads(errors):
    """The syllable misreads split into the jamo that were taken for others."""
    jamo = collections.Counter()
    for pair, count in errors.items():
        a, b = pair.split(">")
        if not ("가" <= a <= "힣" and "가" <= b <= "힣"):
            continue
        na, nb = ord(a) - 0xAC00, ord(b) - 0xAC00
        for table, part in ((INITIALS, lambda n: n // 588), (MEDIALS, lambda n: n // 28 % 21),
                            (FINALS, lambda n: n % 28)):
            if part(na) != part(nb):
                jamo[table[part(na)] + ">" + table[part(nb)]] += count
    return jamo


# Well-known bitmap fonts of the same cell sizes (8 pixels wide for English,
# 16 x 16 for Korean), drawn into the same layout as hanprint and read the same
# way, as reference lines. Each is read only where its file is installed (the
# Debian packages console-setup-linux, xfonts-base, xfonts-terminus,
# xfonts-unifont, xfonts-baekmuk and fonts-nanum; pcf2bdf opens the X fonts).
REFERENCES = [
    ("VGA 8x8", "eng", "/usr/share/consolefonts/Lat15-VGA8.psf.gz"),
    ("clean 8x8", "eng", "/usr/share/fonts/X11/misc/clR8x8.pcf.gz"),
    ("fixed 8x13", "eng", "/usr/share/fonts/X11/misc/8x13.pcf.gz"),
    ("VGA 8x16", "eng", "/usr/share/consolefonts/Lat15-VGA16.psf.gz"),
    ("terminus 8x16", "eng", "/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz"),
    ("unifont", "eng kor", "/usr/share/fonts/X11/misc/unifont.pcf.gz"),
    ("gulim 16", "kor", "/usr/share/fonts/X11/75dpi/gulim16.pcf.gz"),
    ("dotum 16", "kor", "/usr/share/fonts/X11/75dpi/dotum16.pcf.gz"),
    ("batang 16", "kor", "/usr/share/fonts/X11/75dpi/batang16.pcf.gz"),
    ("hanglg 16", "kor", "/usr/share/fonts/X11/misc/hanglg16.pcf.gz"),
    ("hanglm 16", "kor", "/usr/share/fonts/X11/misc/hanglm16.pcf.gz"),
    # Not a bitmap font: what the reader makes of smooth outlines of the same
    # size (its half-width Latin fits the 8-pixel cells).
    ("nanum smooth", "eng kor", "/usr/share/fonts/truetype/nanum/NanumGothicCoding.ttf"),
]


def bdf_glyphs(text):
    """The glyphs of a BDF font as {character: [(x, y) of set pixels]}, y
    from the top of the font's cell (its ascent above the baseline)."""
    ascent, registry, glyphs = 0, "", {}
    lines = iter(text.splitlines())
    for line in lines:
        key, _, value = line.partition(" ")
        if key == "FONT_ASCENT":
            ascent = int(value)
        elif key == "CHARSET_REGISTRY":
            registry = value.strip('"').upper()
        elif key == "ENCODING":
            code = int(value.split()[0])
        elif key == "BBX":
            w, h, xo, yo = map(int, value.split())
        elif key == "BITMAP":
            rows = [int(next(lines), 16) for _ in range(h)]
            bits = (w + 7) // 8 * 8
            top = ascent - yo - h
            if registry.startswith("KSC5601"):
                if code < 0x2121:
                    continue
                char = bytes([0x80 | code >> 8, 0x80 | code & 0xFF]).decode("euc_kr", "ignore")
            else:
                char = chr(code)
            if len(char) == 1:
                glyphs[char] = [(xo + x, top + y) for y, row in enumerate(rows)
                                for x in range(w) if row >> (bits - 1 - x) & 1]
    return glyphs


def psf_glyphs(data):
    """The glyphs of a PC console (PSF 1 or 2) font, as bdf_glyphs gives them."""
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count, width, start, table = (512 if mode & 1 else 256), 8, 4, mode & 6
        size = height
    else:
        fields = [int.from_bytes(data[i:i + 4], "little") for i in range(0, 32, 4)]
        start, table, count, size, height, width = fields[2:8]
        table &= 1
    row_bytes = (width + 7) // 8
    shapes = []
    for n in range(count):
        cell = data[start + n * size:start + (n + 1) * size]
        shapes.append([(x, y) for y in range(height) for x in range(width)
                       if cell[y * row_bytes + x // 8] >> (7 - x % 8) & 1])
    if not table:
        return {chr(n): shapes[n] for n in range(min(count, 256))}
    glyphs, rest = {}, data[start + count * size:]
    if data[:2] == b"\x36\x04":
        codes = [int.from_bytes(rest[i:i + 2], "little") for i in range(0, len(rest) - 1, 2)]
        # Each glyph's characters, then its sequences (each after FFFE), then FFFF.
        n, sequence = 0, False
        for code in codes:
            if code == 0xFFFF:
                n, sequence = n + 1, False
            elif code == 0xFFFE:
                sequence = True
            elif n < count and not sequence:
                glyphs.setdefault(chr(code), shapes[n])
    else:
        for n, entry in enumerate(rest.split(b"\xff")[:count]):
            for char in entry.split(b"\xfe")[0].decode("utf-8", "ignore"):
                glyphs.setdefault(char, shapes[n])
    return glyphs


def reference(path, work):
    """A render(lines, png) that draws the lines with the font file at path
    as hanprint draws them: line i with its top at row 20 i + 2 and its left
    at column 2, 8 pixels for an ASCII character and 16 for a syllable,
    black on white; an outline font at 16 pixels, smoothed."""
    if path.endswith(".ttf"):
        font = ImageFont.truetype(path, 16)
        return lambda lines, png: draw(lines, png, lambda pen, char, x, y: pen.text(
            (x, y), char, font=font, fill=0))
    with gzip.open(path) if path.endswith(".gz") else open(path, "rb") as f:
        data = f.read()
    if ".psf" in path:
        glyphs = psf_glyphs(data)
    else:
        pcf = os.path.join(work, "font.pcf")
        with open(pcf, "wb") as f:
            f.write(data)
        bdf = subprocess.run(["pcf2bdf", pcf], check=True, capture_output=True).stdout
        glyphs = bdf_glyphs(bdf.decode("latin-1"))

    def put(pen, char, x, y):
        advance = 8 if ord(char) < 0x80 else 16
        pen.point([(x + gx, y + gy) for gx, gy in glyphs.get(char, ())
                   if 0 <= gx < advance and 0 <= gy < 16], fill=0)
    return lambda lines, png: draw(lines, png, put)


def draw(lines, png, put):
    image = Image.new("L", (320, LINE_PITCH * len(lines) + 4), 255)
    pen = ImageDraw.Draw(image)
    for i, line in enumerate(lines):
        x = 2
        for char in line:
            put(pen, char, x, LINE_PITCH * i + 2)
            x += 8 if ord(char) < 0x80 else 16
    image.save(png)


def jamo(text):
    """The syllables of text spelt out as initial, medial and final (_ = none)."""
    out = []
    for c in text:
        if "가" <= c <= "힣":
            n = ord(c) - 0xAC00
            out += [INITIALS[n // 588], MEDIALS[n // 28 % 21], FINALS[n % 28]]
        else:
            out.append(c)
    return out


def measure(render, work, tag, lines, lang, scale):
    """How well the lines drawn by render(lines, png) read at a scale: the
    share of characters read right, for Korean also the share of jamo, and
    the misreads."""
    png = os.path.join(work, "%s-%dx.png" % (tag, scale))
    render(lines, png)
    # One image per line, so that the reader's page layout analysis (which
    # at times drops or splits whole lines) does not count, with a line's
    # height of white around it at every scale (margins of 8 to 40 pixels
    # move every font's figures alike, by up to 0.02).
    image = Image.open(png)
    margin = LINE_PITCH * scale
    pages = []
    for i in range(len(lines)):
        band = image.crop((0, LINE_PITCH * i, image.width, LINE_PITCH * (i + 1)))
        band = band.resize((band.width * scale, band.height * scale), Image.NEAREST)
        framed = Image.new("L", (band.width + 2 * margin, band.height + 2 * margin), 255)
        framed.paste(band, (margin, margin))
        pages.append(os.path.join(work, "%s-%dx-%02d.png" % (tag, scale, i + 1)))
        framed.save(pages[-1])
    listing = os.path.join(work, "%s-%dx.list" % (tag, scale))
    with open(listing, "w") as f:
        f.write("\n".join(pages) + "\n")
    # The reader's word lists stay unloaded (the texts are random), and in
    # English it may answer only with characters the text holds. (The Korean
    # model spells syllables as jamo inside, so a list of syllables would
    # stop it reading at all.) The same for every font.
    ref = "".join("".join(lines).split())
    command = ["tesseract", listing, "-", "-l", lang, "--psm", "7",
               "-c", "load_system_dawg=0", "-c", "load_freq_dawg=0"]
    if lang == "eng":
        command += ["-c", "tessedit_char_whitelist=" + "".join(sorted(set(ref)))]
    read = subprocess.run(command, check=True, capture_output=True, text=True,
                          env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout
    got = "".join(read.split())
    distance, errors = edit_script(ref, got)
    jamo_ref = jamo(ref)
    jamo_share = 1 - edit_script(jamo_ref, jamo(got))[0] / len(jamo_ref)
    return 1 - distance / len(ref), jamo_share, errors


def gawi(hanprint):
    def render(lines, png):
        text = png[:-4] + ".txt"
        with open(text, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([hanprint, text, png], check=True)
    return render


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("hanprint")
    parser.add_argument("work")
    parser.add_argument("--min-english", type=float, default=0)
    parser.add_argument("--min-sentences", type=float, default=0)
    parser.add_argument("--min-syllables", type=float, default=0)
    parser.add_argument("--confusions", type=int, default=8)
    parser.add_argument("--only", choices=["english", "sentences", "syllables"],
                        help="measure one of the three texts")
    parser.add_argument("--scales", default="1,3", help="e.g. 1,2,3")
    parser.add_argument("--references", action="store_true",
                        help="also read the reference fonts that are installed")
    args = parser.parse_args()
    if shutil.which("tesseract") is None or Image is None:
        print("ocrcheck: needs tesseract (tesseract-ocr-eng, -kor) and Pillow (python3-pil)")
        return 77
    os.makedirs(args.work, exist_ok=True)
    rng = random.Random(SEED)
    texts = [("english", english(rng), "eng", args.min_english),
             ("sentences", SENTENCES.splitlines(), "kor", args.min_sentences),
             ("syllables", syllables(rng), "kor", args.min_syllables)]
    fonts = [("gawi", "eng kor", gawi(args.hanprint))]
    for name, langs, path in REFERENCES if args.references else ():
        if os.path.exists(path) and (".pcf" not in path or shutil.which("pcf2bdf")):
            fonts.append((name, langs, reference(path, args.work)))
    jobs = [(name, lines, lang, bound, font, render, int(scale))
            for name, lines, lang, bound in texts if args.only in (None, name)
            for font, langs, render in fonts if lang in langs
            for scale in args.scales.split(",")]
    # The reader runs once per text, font and scale, side by side.
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        results = list(pool.map(lambda job: measure(
            job[5], args.work, "%s-%s" % (job[0], job[4].replace(" ", "")), job[1], job[2],
            job[6]), jobs))
    failed = False
    for (name, _, lang, bound, font, _, scale), (share, jamo_share, errors) in zip(jobs, results):
        worst = " ".join("%s×%d" % e for e in errors.most_common(args.confusions))
        if lang == "kor":
            worst = "jamo %.4f  %s" % (jamo_share, " ".join(
                "%s×%d" % e for e in jamo_misreads(errors).most_common(args.confusions)))
        verdict = ""
        if font == "gawi" and share < bound:
            verdict, failed = "  below %.3f" % bound, True
        print("%-9s %-13s %dx  %.4f%s  %s" % (name, font, scale, share, verdict, worst))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
