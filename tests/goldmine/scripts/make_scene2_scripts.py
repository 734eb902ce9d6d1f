#!/usr/bin/env python3
"""Writes the scene 2 play scripts of this folder from their shared pieces (run it after
changing a piece; the scripts are committed as written)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CELL, LEFT, TOP = 133, 125, 40  # the jigsaw's cells on the stage


def enter_from_map():
    return ["until shown root.scena_2 20000", "wait 500", "seed 2", "press root.scena_2", "until frame root 7 3000",
            "expect visible root.dr false", "expect alpha root.sc_2.mcZorelle2 0",
            "until event root.sc_2.lift gataLift 2000", "expect alpha root.sc_2.mcZorelle2 1",
            "until sound k4_1 playing 3000", "until sound j8_1 playing 5000", "wait 4000"]


def solve_jigsaw():
    out = ["wait 420"]
    for i in (3, 2, 1):
        for j in (3, 2, 1):
            out.append(f"drag root.containerMc.puzzle_pieces.piece_{i}_{j} "
                       f"{LEFT + (i - 1) * CELL + CELL / 2} {TOP + (j - 1) * CELL + CELL / 2} 1")
    return out + ["expect alpha root.stars 1"]


def find_everything(jigsaw_timeout=False, cage=True):
    out = ["# The right view: under the stones, in the crack, in the chest.",
           "tap root.sc_2.piatra1", "tap root.sc_2.el_2", "wait 3000",
           "expect alpha root.banner_2.el_2 1", "expect frame root.sc_2.piatra1 3",
           "tap root.sc_2.piatra2", "tap root.sc_2.el_8", "until sound jn1 playing 3000", "wait 3000",
           'expect text root.banner_2.txtBulgari "9"',
           "tap root.sc_2.crapatura", "until sound jn2 playing 3000", "wait 3000",
           "tap root.sc_2.cufar", "tap root.sc_2.el_10", "until sound jn3 playing 3000", "wait 3000",
           "# The middle view: four boulders on the floor, then the jigsaw for the pliers.",
           "tap root.st", "expect x root.sc_2 400"]
    for i in range(4, 8):
        out += [f"tap root.sc_2.el_{i}", f"until sound jn{i} playing 3000", "wait 3000"]
    out += ['expect text root.banner_2.txtBulgari "3"', "tap root.sc_2.puzzle", "expect frame root 10",
            "expect shown root.btHint false"]
    if jigsaw_timeout:
        out += ["# The time runs out: 100 points off, the root passes frames 8 and 9, a new jigsaw.",
                "wait 79000", "expect frame root 10", "until sound bad_sound playing 3000",
                "wait 720", "expect frame root 10", "expect alpha root.stars 0"]
    out += solve_jigsaw()
    out += ["until frame root 7 5000", "wait 3000", "expect alpha root.banner_2.el_3 1",
] + ([
            "# The pliers free the caged elf; the scene goes on.",
            "tap root.sc_2.spiridus", "expect visible root.banner_2.el_3 false",
            "until sound c14 playing 3000", "wait 2000"] if cage else []) + [
            "# The left view: the safe, the crate, the last stone and two boulders.",
            "tap root.st", "expect x root.sc_2 1200",
            "tap root.sc_2.seif", "tap root.sc_2.el_0", "until sound j11_1 playing 3000", "wait 3000",
            "tap root.sc_2.lada", "tap root.sc_2.el_1", "wait 3000",
            "tap root.sc_2.piatra3", "tap root.sc_2.el_11", "until sound jn8 playing 3000", "wait 3000",
            "tap root.sc_2.el_12", "until sound jn9 playing 3000", "wait 3000",
            "tap root.sc_2.el_13", "until sound jn10 playing 3000", "wait 3000",
            'expect text root.banner_2.txtBulgari "0"',
            "# The catapult room: built and loaded, the cut-scene, then the throws.",
            "tap root.sc_2.usa", "expect frame root 9", "expect shown root.st false", "expect shown root.dr false",
            "until frame root 8 3000", "expect alpha root.sc_2a.catapulta 1",
            "expect visible root.sc_2a.catapulta1 false"]
    return out


# The head of the arm is at (210, 230) on the stage; pulled 40 left and 150 down the boulder
# lands in the bucket, pulled 10 left it falls short.
def throw(k, hit):
    to = "170 380" if hit else "200 230"
    out = [f"tap root.sc_2a.el_{4 + k}", "expect shown root.sc_2a.catapulta.cata.ballMc",
           "pressAt 210 230", "move 190 300" if hit else "move 205 230", f"move {to}", f"releaseAt {to}"]
    return out + (["until event root.sc_2a.scripete gataScripete 3000"] if hit else ["wait 1200"])


def three_hits_and_the_end(score, l3=1):
    out = []
    for k in range(3):
        out += throw(k, True)
    return out + ["until frame root 7 5000", "expect x root.sc_2 400", "until sound j12_1 playing 6000",
                  "expect alpha root.sc_2.spiri2 1", "until shown root.btn_next 20000"] + (
                  [f"expect store punctaj {score}"] if score else []) + [
                  "expect store l2_1 2", f"expect store l3_1 {l3}",
                  "press root.btn_next", "until frame root 1 2000", "expect exists root.sc_2 false"] + (
                  [f'expect text root.txtPT "{score}"'] if score else [])


def ten_misses():
    out = []
    for k in range(10):
        out += throw(k, False)
    return out + ["wait 1200", "expect shown root.cursor", "expect y root.placa_but 185"]


def retry():
    return ["tap root.placa_but.bt_2", "until frame root 7 3000", "wait 100",
            "expect alpha root.sc_2.mcZorelle2 1", "expect x root.sc_2 -400", "expect visible root.dr false",
            'expect text root.banner_2.txtBulgari "10"']


def write(name, head, lines):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("\n".join("# " + h for h in head) + "\n" + "\n".join(lines) + "\n")


write("scene2.txt", ["Gold mine scene 2 from the map with the best score: every part, the pliers and all ten",
                     "boulders found (30 points each), the jigsaw solved within its first second (80 seconds",
                     "shown: 400 points), the caged elf freed first, then three throws into the pulley's",
                     "bucket free the second elf: 820 points, 1310 in all."],
      enter_from_map() + find_everything() + three_hits_and_the_end(1310))
write("scene2_jigsaw_timeout.txt", ["Gold mine scene 2 with the jigsaw's time running out once: 100 points off, a new",
                                    "jigsaw at once; solved then, and the scene finished: 720 points, 1210 in all."],
      enter_from_map() + find_everything(jigsaw_timeout=True) + three_hits_and_the_end(1210))
write("scene2_throws_fail.txt", ["Gold mine scene 2 with ten throws that all fall short of the bucket: the fail panel,",
                                 "its retry builds the room afresh (everything to find again, the points kept, no lift),",
                                 "and the second go frees the elf: 1640 points for the two goes, 2130 in all."],
      enter_from_map() + find_everything() + ten_misses() + retry() + find_everything() + three_hits_and_the_end(2130))
# Pieces the tests put together themselves.
write("scene2_enter.txt", ["Gold mine scene 2 entered from the map, up to its open gate after the opening lines."], enter_from_map())
write("scene2_find.txt", ["Gold mine scene 2 from its open gate on the right view: everything found, into the",
                          "catapult room, the cut-scene played."], find_everything())
write("scene2_find_cage_later.txt", ["Gold mine scene 2 from its open gate on the right view: everything found but the",
                                     "caged elf left in its cage, into the catapult room, the cut-scene played."],
      find_everything(cage=False))
write("scene2_misses.txt", ["Gold mine scene 2's throws: ten that fall short, up to the fail panel."], ten_misses())
write("scene2_retry.txt", ["Gold mine scene 2's fail panel: the retry, to the open gate on the right view."], retry())
write("scene2_hits.txt", ["Gold mine scene 2's throws: three into the bucket, the end and back to the map."],
      three_hits_and_the_end(None))
