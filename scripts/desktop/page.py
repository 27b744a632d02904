"""The page in the window, seen through a WebDriver session: its title, the sky map (stars on
its canvas, body discs), the objects list (its groups and rows) and the pass list for ISS."""
import json
import re

from .support import backend_json, until

# One look at everything the checks need, taken inside the page.
PAGE_STATE = """
const all = (s) => Array.from(document.querySelectorAll(s));
const text = (s) => { const e = document.querySelector(s); return e ? e.textContent.trim() : null; };
return {
  title: document.title,
  // The stars are pixels on a canvas that counts them: dots drawn, and stars above the horizon.
  mapStars: Number(document.querySelector('canvas.sky-stars')?.getAttribute('data-stars') ?? 0),
  starsUp: Number(document.querySelector('canvas.sky-stars')?.getAttribute('data-up') ?? 0),
  mapBodies: all('svg.skymap g.body circle').map((c) => Number(c.getAttribute('r'))),
  headings: all('.obj-panel h3').map((h) => h.textContent.trim()),
  bodyRows: all('.obj-panel .name[class*="body-"]').length,
  starRows: all('.obj-panel .name.star').length,
  passHeading: text('.pass-panel h2.sat-name'),
  passMeta: text('.pass-panel .meta'),
  passLoading: text('.pass-panel .status'),
  passError: text('.pass-panel .err'),
  passes: all('.pass-panel .pass').length,
  firstPassTime: text('.pass-panel .pass .time'),
  streamWorker: performance.getEntriesByType('resource').some((e) => e.name.includes('/stream-worker')),
};
"""
# The catalogue shipped with the program holds this many stars.
CATALOGUE_STARS = 8874


def check_page(report, session):
    state = {}

    def page_state():
        state.update(session("POST", "/execute/sync", {"script": PAGE_STATE, "args": []}))
        return state

    def seen():
        return json.dumps(state, ensure_ascii=False)

    page_state()
    report.check("document title is \"Corvane Tracker\"", state.get("title") == "Corvane Tracker",
                 f"title {state.get('title')!r}")

    # Map and list fill from the stream's first snapshot.
    until("stars on the map and star rows in the list",
          lambda: page_state()["mapStars"] > 0 and state["starRows"] > 0, 60, seen)
    # Daylight hides the fainter stars; above the horizon are about half the catalogue.
    report.check(f"map has stars ({state['mapStars']} drawn of {state['starsUp']} up)",
                 1000 < state["starsUp"] <= CATALOGUE_STARS and 0 < state["mapStars"] <= state["starsUp"], seen())
    # The page reads the stream in a worker where it can, on the page otherwise; both are
    # correct, and which one the engine allowed is worth seeing in the log.
    report.section(f"stream worker script loaded: {'yes' if state.get('streamWorker') else 'no'}")
    check_bodies_and_list(report, state)

    # Passes: the element sets are there before the page loads, so the first request finds ISS.
    until("ISS passes in the pass panel",
          lambda: page_state()["passes"] > 0 or state["passError"], 90, seen)
    report.check("no error in the pass panel", not state["passError"], f"error {state['passError']!r}")
    report.check("pass panel is headed \"ISS (ZARYA) Passes\"", state["passHeading"] == "ISS (ZARYA) Passes",
                 f"heading {state['passHeading']!r}")
    report.check(f"pass panel lists ISS passes ({state['passes']} cards)",
                 state["passes"] > 0 and state["passMeta"] == f"{state['passes']} passes above 10°", seen())
    report.check(f"pass card shows its rise time ({state['firstPassTime']})",
                 # The time carries its zone's abbreviation ("EST", "AEDT", "GMT-3"), and its day
                 # when the pass is not today.
                 re.fullmatch(r"([A-Z][a-z]{2}, [A-Z][a-z]{2} \d{1,2} )?\d{2}:\d{2} [AP]M [A-Z][A-Za-z0-9+:\-]+",
                              state["firstPassTime"] or ""),
                 seen())


def check_bodies_and_list(report, state):
    # Bodies are listed from 2 degrees below the horizon and drawn from the horizon up: compare
    # with the backend's own snapshot, leaving out bodies within a degree of either line, which
    # may cross it between the two looks.
    bodies = [(c["body"], c["altitude_deg"]) for c in backend_json("/api/v1/sky").get("celestials", [])]
    listed = [b for b, alt in bodies if alt > -1]
    listed_maybe = [b for b, alt in bodies if -3 <= alt <= -1]
    up = [b for b, alt in bodies if alt > 1]
    up_maybe = [b for b, alt in bodies if -1 <= alt <= 1]

    heads = state["headings"]
    if state["bodyRows"]:
        report.check("list groups start with \"Celestial Bodies\"", heads[:1] == ["Celestial Bodies"], f"groups {heads}")
    else:
        report.check("no \"Celestial Bodies\" group without bodies", "Celestial Bodies" not in heads, f"groups {heads}")
    report.check(f"list has a row per listed body ({state['bodyRows']} for {', '.join(listed) or 'none'})",
                 len(listed) <= state["bodyRows"] <= len(listed) + len(listed_maybe),
                 f"{state['bodyRows']} rows; listed {listed}; near -2 degrees {listed_maybe}")
    stars_heading = next((h for h in heads if h.startswith("Stars (")), None)
    report.check(f"list has \"Stars (N)\" counting its rows ({stars_heading})",
                 stars_heading == f"Stars ({state['starRows']})", f"groups {heads}, {state['starRows']} star rows")

    discs = state["mapBodies"]
    report.check(f"map has a disc per body above the horizon ({len(discs)} for {', '.join(up) or 'none up'})",
                 len(up) <= len(discs) <= len(up) + len(up_maybe) and all(r > 0 for r in discs),
                 f"disc radii {discs}; up {up}; at the horizon {up_maybe}")
