#!/usr/bin/python3
"""ocrcheck: how well an OCR reader reads text drawn with gawi's built-in fonts.

  ocrcheck.py HANPRINT WORK_DIR [--min-english R] [--min-sentences R]
              [--min-syllables R] [--confusions N] [--only TEXT]

Three texts that the fonts were never drawn against are rendered with
hanprint, cut into lines, enlarged 1x and 3x (nearest neighbour, as the window
does) and read back line by line by tesseract: random English words holding every digit and letter,
Korean sentences, and random syllables with every initial x medial pair both
without and with a final. Each figure is
the share of characters read right: one minus the edit distance between the
text and what was read, over the text's length, spaces left out on both
sides. The most frequent misreads follow each figure, for Korean also split
into the jamo that were taken for others (final _ = none).

With a --min-* bound the run fails (exit 1) when a figure at any scale is
below it; without tesseract (or Pillow) it exits 77 so that a test can be
skipped.
"""
import argparse
import collections
import os
import random
import shutil
import subprocess
import sys

try:
    from PIL import Image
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
    # Every digit and letter eight times, shuffled into words of 3-7.
    chars = list("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") * 8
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
    # all: one syllable without a final and one with.
    common = [c for c in range(0xAC00, 0xD7A4) if len(chr(c).encode("euc_kr", "ignore")) == 2]
    groups = collections.defaultdict(list)
    for c in common:
        n = c - 0xAC00
        groups[(n // 28, n % 28 != 0)].append(chr(c))
    text = [rng.choice(groups[key]) for key in sorted(groups)]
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


def measure(hanprint, work, name, lines, lang, scale):
    text_path = os.path.join(work, name + ".txt")
    with open(text_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    png = os.path.join(work, name + ".png")
    subprocess.run([hanprint, text_path, png], check=True)
    # One image per line, so that the reader's page layout analysis (which
    # at times drops or splits whole lines) does not count.
    image = Image.open(png)
    pages = []
    for i in range(len(lines)):
        band = image.crop((0, LINE_PITCH * i, image.width, LINE_PITCH * (i + 1)))
        band = band.resize((band.width * scale, band.height * scale), Image.NEAREST)
        framed = Image.new("L", (band.width + 40, band.height + 40), 255)
        framed.paste(band, (20, 20))
        pages.append(os.path.join(work, "%s-%dx-%02d.png" % (name, scale, i + 1)))
        framed.save(pages[-1])
    listing = os.path.join(work, "%s-%dx.list" % (name, scale))
    with open(listing, "w") as f:
        f.write("\n".join(pages) + "\n")
    read = subprocess.run(["tesseract", listing, "-", "-l", lang, "--psm", "7"],
                          check=True, capture_output=True, text=True).stdout
    ref = "".join("".join(lines).split())
    got = "".join(read.split())
    distance, errors = edit_script(ref, got)
    return 1 - distance / len(ref), errors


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
    args = parser.parse_args()
    if shutil.which("tesseract") is None or Image is None:
        print("ocrcheck: needs tesseract (tesseract-ocr-eng, -kor) and Pillow (python3-pil)")
        return 77
    os.makedirs(args.work, exist_ok=True)
    rng = random.Random(SEED)
    texts = [("english", english(rng), "eng", args.min_english),
             ("sentences", SENTENCES.splitlines(), "kor", args.min_sentences),
             ("syllables", syllables(rng), "kor", args.min_syllables)]
    failed = False
    for name, lines, lang, bound in texts:
        if args.only not in (None, name):
            continue
        for scale in (1, 3):
            share, errors = measure(args.hanprint, args.work, name, lines, lang, scale)
            worst = " ".join("%s×%d" % e for e in errors.most_common(args.confusions))
            if lang == "kor":
                worst += "\n              jamo: " + " ".join(
                    "%s×%d" % e for e in jamo_misreads(errors).most_common(args.confusions))
            verdict = ""
            if share < bound:
                verdict, failed = "  below %.3f" % bound, True
            print("%-9s %dx  %.4f%s  %s" % (name, scale, share, verdict, worst))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
