#!/usr/bin/env python3
"""Makes kvtool.1 from its template and kvtool's own usage text, so the manual lists every command.

usage: make_manpage.py KVTOOL TEMPLATE VERSION OUTPUT
"""
import re
import subprocess
import sys


def roff(text):
    return text.replace('\\', '\\e').replace('-', '\\-')


def commands(kvtool):
    # With no arguments kvtool prints its usage on stderr: "  name  arguments  summary", one command a line,
    # and "      e.g. example" under each.
    usage = subprocess.run([kvtool], capture_output=True, text=True).stderr.splitlines()
    skipped = True
    rows = []
    for line in usage:
        if line.strip().startswith('e.g. '):
            # The example under a command (none under --help and --version, which the template holds).
            if rows and not skipped:
                rows[-1] = rows[-1][:3] + (line.strip()[5:],)
            continue
        skipped = not line.startswith('  ') or line.strip().startswith('--')
        if skipped:
            continue
        # "  name arguments  summary": the arguments end where two blanks come before the summary.
        m = re.match(r'\s+(\S+)\s+(.*?)\s{2,}(\S.*)$', line)
        if not m:
            continue
        name, args, summary = m.group(1), m.group(2), m.group(3)
        rows.append((name, args, summary, ''))
    if not rows:
        sys.exit('make_manpage.py: no commands in the usage text of ' + kvtool)
    return rows


def main():
    kvtool, template, version, output = sys.argv[1:5]
    parts = []
    for name, args, summary, example in commands(kvtool):
        head = '.B ' + roff(name)
        if args:
            head = '.BI "' + roff(name) + ' " "' + roff(args) + '"'
        text = '.TP\n' + head + '\n' + roff(summary[0].upper() + summary[1:]) + '.'
        if example:
            text += '\n.br\nExample:\n.B ' + roff(example)
        parts.append(text)
    text = open(template, encoding='utf-8').read()
    text = text.replace('@VERSION@', version).replace('@COMMANDS@', '\n'.join(parts))
    open(output, 'w', encoding='utf-8').write(text)


if __name__ == '__main__':
    main()
