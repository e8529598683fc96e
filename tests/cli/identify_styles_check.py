#!/usr/bin/env python3
"""Reads pfsconv's identification records in siegfried's and DROID's shapes
as the scripts built on those tools read them, with Python's json and csv,
and checks each against our own --json records of the same files.

Usage: identify_styles_check.py PFSCONV EXAMPLES_DIR
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import zipfile

pfsconv, examples = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(*args):
    done = subprocess.run([pfsconv, *args], capture_output=True, check=False)
    return done.stdout.decode('utf-8')


with tempfile.TemporaryDirectory() as work:
    os.chdir(work)
    os.makedirs('docs/sub')
    names = sorted(n for n in os.listdir(examples) if n.endswith('.pfs'))
    for name in names:
        with open(os.path.join(examples, name), 'rb') as f:
            data = f.read()
        with open(os.path.join('docs', name), 'wb') as f:
            f.write(data)
    with open('docs/sub/readme.txt', 'w') as f:
        f.write('no document\n')
    # A zip with a folder inside, the same documents in it.
    with zipfile.ZipFile('docs/sub/disk.zip', 'w') as z:
        for name in names[:3]:
            z.write(os.path.join('docs', name), 'LETTERS/' + name.upper())
        z.writestr('NOTES.TXT', 'no document either\n')

    # Our own records: the format id each path should get.
    own = {}
    for line in run('-i', '--json', 'docs').splitlines():
        record = json.loads(line)
        own[(record['container'], record['member'] or record['path'])] = record['format_id']
    check(len(own) == len(names) + 1 + 4, f'own records: {len(own)}')

    def own_id(filename):
        container, _, member = filename.partition('#')
        return own.get((container, member) if member else (None, container), 'absent')

    # sf -json: the header a reader checks, then one entry a file.
    sf = json.loads(run('--json-style', 'sf', '--hash=md5', 'docs'))
    for key in ('siegfried', 'scandate', 'signature', 'created', 'identifiers', 'files'):
        check(key in sf, f'sf json: no {key}')
    check([i['name'] for i in sf['identifiers']] == ['pfsfilter'], 'sf json: identifiers')
    seen = 0
    for entry in sf['files']:
        for key in ('filename', 'filesize', 'modified', 'errors', 'md5', 'matches'):
            check(key in entry, f'sf json {entry.get("filename")}: no {key}')
        check(isinstance(entry['filesize'], int), f'sf json {entry["filename"]}: filesize')
        check(len(entry['matches']) == 1, f'sf json {entry["filename"]}: matches')
        match = entry['matches'][0]
        check(list(match) == ['ns', 'id', 'format', 'version', 'mime', 'class', 'basis',
                              'warning'],
              f'sf json {entry["filename"]}: match keys {list(match)}')
        check(match['ns'] == 'pfsfilter', f'sf json {entry["filename"]}: ns')
        if entry['filename'] == 'docs/sub/disk.zip':
            check(match['id'] == 'UNKNOWN', 'sf json: the zip is no document')
            continue
        seen += 1
        expected = own_id(entry['filename'])
        if expected is None:
            check(match['id'] == 'UNKNOWN' and match['warning'].startswith('no match'),
                  f'sf json {entry["filename"]}: no match')
        else:
            check(match['id'] == expected and match['basis'].startswith('byte match') and
                  match['class'] == 'Word Processor',
                  f'sf json {entry["filename"]}: {match["id"]}, not {expected}')
        check(len(entry['md5']) == 32, f'sf json {entry["filename"]}: md5')
    check(seen == len(own), f'sf json: {seen} files, not {len(own)}')

    # sf -csv: the same rows and values.
    rows = list(csv.DictReader(io.StringIO(run('--csv-style', 'sf', '--hash=md5', 'docs'))))
    by_name = {e['filename']: e for e in sf['files']}
    check(len(rows) == len(sf['files']), 'sf csv: a row a file')
    for row in rows:
        entry = by_name.get(row['filename'])
        check(entry is not None, f'sf csv {row["filename"]}: not in the json')
        if entry is None:
            continue
        match = entry['matches'][0]
        for column, value in (('filesize', str(entry['filesize'])), ('md5', entry['md5']),
                              ('namespace', match['ns']), ('id', match['id']),
                              ('format', match['format']), ('class', match['class']),
                              ('basis', match['basis']),
                              ('warning', match['warning'])):
            check(row[column] == value, f'sf csv {row["filename"]} {column}: {row[column]!r}')

    # DROID's export: the columns, a row for each folder and container, and
    # each PARENT_ID naming an earlier Folder or Container row.
    text = run('--csv-style', 'droid', '--hash=sha256', 'docs')
    check(text.startswith('"ID","PARENT_ID","URI"'), 'droid: every field quoted')
    reader = csv.DictReader(io.StringIO(text))
    check(reader.fieldnames == ['ID', 'PARENT_ID', 'URI', 'FILE_PATH', 'NAME', 'METHOD',
                                'STATUS', 'SIZE', 'TYPE', 'EXT', 'LAST_MODIFIED',
                                'EXTENSION_MISMATCH', 'HASH', 'FORMAT_COUNT', 'PUID',
                                'MIME_TYPE', 'FORMAT_NAME', 'FORMAT_VERSION'],
          f'droid: columns {reader.fieldnames}')
    droid = list(reader)
    ids = {}
    root = os.path.realpath('docs')
    for row in droid:
        what = f'droid {row["URI"]}'
        check(row['TYPE'] in ('File', 'Container', 'Folder'), f'{what}: TYPE')
        check(row['ID'] not in ids, f'{what}: ID used twice')
        if row['PARENT_ID']:
            parent = ids.get(row['PARENT_ID'])
            check(parent is not None and parent['TYPE'] in ('Folder', 'Container'),
                  f'{what}: PARENT_ID {row["PARENT_ID"]}')
            if parent is not None:
                prefix = parent['URI'] if parent['TYPE'] == 'Folder' else parent['URI'] + '!/'
                check(prefix in row['URI'], f'{what}: not inside {parent["URI"]}')
        else:
            check(row['URI'] == 'file:' + root + '/', f'{what}: no parent')
        ids[row['ID']] = row
        if row['TYPE'] != 'File':
            continue
        inside = '!/' in row['URI']
        check(row['URI'].startswith('zip:file:/' if inside else 'file:/'), f'{what}: scheme')
        check((row['FILE_PATH'] == '') == inside, f'{what}: FILE_PATH {row["FILE_PATH"]!r}')
        if inside:
            member = row['URI'].split('!/', 1)[1]
            expected = own.get(('docs/sub/disk.zip', member), 'absent')
        else:
            expected = own.get((None, os.path.relpath(row['FILE_PATH'])), 'absent')
        check(row['PUID'] == (expected or ''), f'{what}: PUID {row["PUID"]!r}, not {expected}')
        check(row['METHOD'] == ('Signature' if expected else ''), f'{what}: METHOD')
        check(row['FORMAT_COUNT'] == ('1' if expected else '0'), f'{what}: FORMAT_COUNT')
        check(len(row['HASH']) == 64, f'{what}: HASH')
        check(len(row['LAST_MODIFIED']) == 19, f'{what}: LAST_MODIFIED')
        check(row['EXTENSION_MISMATCH'] == 'false', f'{what}: EXTENSION_MISMATCH')
    kinds = sorted(r['TYPE'] for r in droid)
    check(kinds.count('File') == len(own), f'droid: {kinds.count("File")} files')
    # docs, docs/sub, the zip and its LETTERS folder.
    check(kinds.count('Folder') == 3 and kinds.count('Container') == 1, f'droid: {kinds}')

for failure in failures:
    print('FAIL', failure)
print(f'identification styles: {len(failures)} failures')
sys.exit(1 if failures else 0)
