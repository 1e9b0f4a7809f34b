#!/usr/bin/env python3
"""Checks a file of metrics in the Prometheus text exposition format with the
parser of the official Python client (Debian python3-prometheus-client).

    check_metrics.py FILE

Exits 0 when the parser takes the whole file, every family has a TYPE and at
least one sample, every sample of a family has the same label names (a
collector refuses a family of two label sets), and no series (name and
labels) occurs twice; prints the families and their sample counts. Exits 1
with the reason otherwise.
"""
import sys

from prometheus_client.parser import text_string_to_metric_families


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        text = f.read()
    try:
        families = list(text_string_to_metric_families(text))
    except Exception as e:  # the parser raises ValueError and others on bad input
        print(f"{argv[1]}: not valid exposition format: {e}")
        return 1
    if not families:
        print(f"{argv[1]}: no metrics")
        return 1
    seen = set()
    label_sets = {}
    for family in families:
        if family.type == "unknown":
            print(f"{argv[1]}: {family.name}: no TYPE line")
            return 1
        if not family.samples:
            print(f"{argv[1]}: {family.name}: no samples")
            return 1
        for sample in family.samples:
            names = tuple(sorted(sample.labels))
            if label_sets.setdefault(sample.name, names) != names:
                print(f"{argv[1]}: {sample.name}: label sets {label_sets[sample.name]} and {names}")
                return 1
            series = (sample.name, tuple(sorted(sample.labels.items())))
            if series in seen:
                print(f"{argv[1]}: {sample.name}{sample.labels}: occurs twice")
                return 1
            seen.add(series)
        print(f"{family.name} {family.type} {len(family.samples)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
