#!/usr/bin/env python3
"""Validates JSON documents against a JSON Schema (draft 2020-12) with the
jsonschema package (Debian python3-jsonschema).

    validate_json.py SCHEMA FILE...

Prints one line per document that does not validate, with the path of the
offending value, and exits 1 when any does not (2 when a file is not JSON).
"""
import json
import sys

import jsonschema


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    status = 0
    for path in argv[2:]:
        try:
            with open(path, encoding="utf-8") as f:
                document = json.load(f)
        except (OSError, ValueError) as e:
            print(f"{path}: not a JSON document: {e}")
            return 2
        if validator.is_valid(document):
            continue
        status = 1
        # The alternative whose command matches says most about what is wrong.
        specific = validator
        command = document.get("command") if isinstance(document, dict) else None
        name = str(command).replace(" ", "_")
        if command == "dump" and "raw" not in document:
            name = "dump_written"
        if name in schema.get("$defs", {}):
            specific = jsonschema.Draft202012Validator(
                {"$ref": "#/$defs/" + name, "$defs": schema["$defs"]})
        for error in sorted(specific.iter_errors(document), key=lambda e: list(e.path)):
            where = "/".join(str(p) for p in error.absolute_path)
            print(f"{path}: {where or '(document)'}: {error.message[:300]}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
