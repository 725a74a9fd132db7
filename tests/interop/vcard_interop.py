#!/usr/bin/python3
# Interoperability of vCard files: the tool's export of a table the dbf package wrote is read
# field for field by python3-vobject and imported back with no value lost; the cards of the
# common producers' files are imported field for field; a partly valid file appends nothing
# unless --skip-bad-cards; fixture tables export to the very cards earlier versions wrote
# (accents, escapes, folds across characters of several bytes, memos, kept and derived UIDs). Usage: vcard_interop.py PATH-TO-ROSTELLE-TOOL
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import dbf
import dbfread
import vobject

TOOL = sys.argv[1]
EXPORTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures', 'cards_export')
TESTDATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'vcard',
                        'testdata')

ROWS = [
    dict(MR_MS='Mrs', FIRST='Zoë', MI='K', LAST='Ångström', HONORS='PhD',
         MAIL_NAME='Mrs Zoë K Ångström PhD', TITLE='Director', COMPANY='Smith; Sons, Ltd',
         ADDRESS1='12 Oak St', ADDRESS2='Suite 4', TOWN='Springfield', COUNTY='IL',
         POSTCODE='62704', COUNTRY='USA', PHONE_HOME='555-0101', PHONE_WORK='555-0102',
         PHONE_FAX='555-0103', PHONE_CAR='555-0104', USER1='u1', USER2='u,2', USER3='u;3',
         LIST1=True, LIST2=False, LIST3=True, MEMO='line one\r\nline two, with; marks\\',
         DATE=datetime.date(2024, 2, 29)),
    dict(FIRST='Bob', LAST='Smith', MAIL_NAME='Bob Smith', LIST2=True,
         DATE=datetime.date(1999, 12, 31)),
    dict(COMPANY='Acme', MAIL_NAME='Acme', ADDRESS1='1 Main St', TOWN='Leeds',
         DATE=datetime.date(2001, 1, 1)),
]
LIST_NAMES = ['Friends', 'Family', 'Work']

# The fixtures, each card's non-empty fields after the import (DATE left out: the day of the
# import where a card has none; MEMO compared line by line).
FIXTURES = {
    'google_3_0.vcf': [
        {'FIRST': 'Bob', 'LAST': 'Smith', 'MAIL_NAME': 'Bob Smith', 'ADDRESS1': '12 Oak Street',
         'ADDRESS2': 'Apt 4', 'TOWN': 'Springfield', 'COUNTY': 'IL', 'POSTCODE': '62704',
         'COUNTRY': 'United States', 'PHONE_HOME': '+1 555-0101', 'PHONE_CAR': '+1 555-0100',
         'LIST1': True,
         'MEMO': 'Met at the fair, 2019; bring the catalogue\r\n'
                 'EMAIL;TYPE=INTERNET;TYPE=HOME: bob@example.com\r\n'
                 'TEL;TYPE=HOME: +1 555-0102\r\nX-ABADR: us\r\nURL: http://bob.example.com\r\n'
                 'X-ABLABEL: _$!<HomePage>!$_\r\nCATEGORIES: myContacts'},
        {'FIRST': 'Carol', 'LAST': 'Jones', 'MAIL_NAME': 'Carol Jones', 'TITLE': 'Partner',
         'COMPANY': 'Jones & Partners, Accounts', 'ADDRESS1': '1 Park Row', 'TOWN': 'Leeds',
         'COUNTY': 'West Yorkshire', 'POSTCODE': 'LS1 5AB', 'COUNTRY': 'United Kingdom',
         'PHONE_WORK': '0113 496 0000',
         'MEMO': 'ADR;TYPE=HOME: 4 Elm Road, Leeds, LS1 4AP, United Kingdom'},
    ],
    'apple_3_0.vcf': [
        {'FIRST': 'Zoë', 'LAST': 'Müller', 'MAIL_NAME': 'Zoë Müller',
         'TITLE': 'Geschäftsführerin', 'COMPANY': 'Müller GmbH', 'ADDRESS1': 'Hauptstraße 5',
         'TOWN': 'Berlin', 'POSTCODE': '10115', 'COUNTRY': 'Deutschland',
         'PHONE_WORK': '+49 30 123456',
         'MEMO': 'EMAIL;TYPE=INTERNET;TYPE=pref: zoe@example.de\r\nX-ABADR: de\r\n'
                 'CATEGORIES: Kunden\r\nPHOTO: (not kept)'},
    ],
    'outlook_2_1.vcf': [
        {'MR_MS': 'Hr.', 'FIRST': 'Bjorn', 'LAST': 'Jorgensen', 'MAIL_NAME': 'Hr. Bjorn Jorgensen',
         'TITLE': 'Indkobschef', 'COMPANY': 'Nordisk A/S', 'ADDRESS1': 'Vesterbrogade 1',
         'ADDRESS2': '2. sal', 'TOWN': 'Kobenhavn V', 'POSTCODE': '1620', 'COUNTRY': 'Danmark',
         'PHONE_HOME': '+45 33 65 43 21', 'PHONE_WORK': '+45 33 12 34 56',
         'PHONE_FAX': '+45 33 12 34 57',
         'MEMO': 'Forste linje\r\nAnden linje\r\n'
                 'LABEL;TYPE=WORK: Vesterbrogade 1 2. sal Kobenhavn V 1620\r\n'
                 'EMAIL;TYPE=PREF;TYPE=INTERNET: bjorn@example.dk'},
    ],
    'nextcloud_4_0.vcf': [
        {'MR_MS': 'Dr.', 'FIRST': 'Ana', 'MI': 'M', 'LAST': 'García López', 'HONORS': 'PhD',
         'MAIL_NAME': 'Dr. Ana M García López PhD', 'ADDRESS1': 'Calle Mayor 10, 3º',
         'TOWN': 'Madrid', 'COUNTY': 'Madrid', 'POSTCODE': '28013', 'COUNTRY': 'España',
         'PHONE_WORK': '+34-91-555-0100', 'PHONE_CAR': '+34 600 000 000',
         'MEMO': 'Prefers email.\r\nCall after 10.\r\nMiddle name: María\r\n'
                 'ADR;TYPE=work: Gran Vía 1, Madrid, 28013, España\r\n'
                 'EMAIL;TYPE=work: ana@example.es\r\nCATEGORIES: Clientes,VIP\r\n'
                 'UID: 6f2b8c1e-3a4d-4b7e-9f10-2c3d4e5f6a7b'},
    ],
}

PARTLY_VALID = (
    'BEGIN:VCARD\r\nVERSION:3.0\r\nN:One;Ann;;;\r\nFN:Ann One\r\nEND:VCARD\r\n'
    'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Two;Ben;;;\r\nthis line has no colon\r\nEND:VCARD\r\n'
    'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Three;Cy;;;\r\nFN:Cy Three\r\nEND:VCARD\r\n'
    'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Four;Di;;;\r\n')

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def tool(*args, env=None):
    return subprocess.run([TOOL] + list(args), capture_output=True, text=True, env=env)


def records(path):
    return [dict(r) for r in dbfread.DBF(path, encoding='cp437', char_decode_errors='strict')]


def new_book(path, env):
    result = tool('new', 'addressbook', path, env=env)
    check(result.returncode == 0, 'new %s: %s' % (path, result.stderr))


def settings(work, alias):
    windir = os.path.join(work, 'win')
    os.makedirs(windir, exist_ok=True)
    with open(os.path.join(windir, 'VELR.INI'), 'w') as ini:
        ini.write('[ZUD LIST NAMES %s]\n' % alias)
        for n, name in enumerate(LIST_NAMES):
            ini.write('List%dName=%s\n' % (n + 1, name))
    env = dict(os.environ)
    env['ROSTELLE_WINDIR'] = windir
    return env


def written_by_dbf(path, env):
    new_book(path, env)
    table = dbf.Table(path)
    table.open(dbf.READ_WRITE)
    names = [n.upper() for n in table.field_names]
    for row in ROWS:
        values = []
        for name in names:
            kind = table.field_info(name.lower())[0]
            default = False if kind == ord('L') else None if kind == ord('D') else ''
            values.append(row.get(name, default))
        table.append(tuple(values))
    table.close()


def read_with_vobject(path, version):
    with open(path, encoding='utf-8', newline='') as f:
        text = f.read()
    check('\r\n' in text and '\n' not in text.replace('\r\n', ''), 'lines not ended by CR LF')
    cards = list(vobject.readComponents(text))
    check(len(cards) == len(ROWS), 'vobject read %d cards, want %d' % (len(cards), len(ROWS)))
    for number, (card, row) in enumerate(zip(cards, ROWS), 1):
        where = '%s card %d: ' % (version, number)
        check(card.version.value == version, where + 'VERSION ' + card.version.value)
        n = card.n.value
        got = (n.family, n.given, n.additional, n.prefix, n.suffix)
        want = tuple(row.get(k, '') for k in ('LAST', 'FIRST', 'MI', 'MR_MS', 'HONORS'))
        check(got == want, where + 'N %r, want %r' % (got, want))
        check(card.fn.value == row['MAIL_NAME'], where + 'FN ' + card.fn.value)
        check(card.uid.value.startswith('urn:uuid:'), where + 'UID ' + card.uid.value)
        if row.get('COMPANY'):
            org = card.org.value
            org = org if isinstance(org, list) else [org]
            check(org == [row['COMPANY']], where + 'ORG %r' % org)
        if row.get('TITLE'):
            check(card.title.value == row['TITLE'], where + 'TITLE ' + card.title.value)
        if row.get('ADDRESS1'):
            a = card.adr.value
            street = row['ADDRESS1'] + ('\n' + row['ADDRESS2'] if row.get('ADDRESS2') else '')
            got = (a.street, a.city, a.region, a.code, a.country)
            want = (street, row.get('TOWN', ''), row.get('COUNTY', ''), row.get('POSTCODE', ''),
                    row.get('COUNTRY', ''))
            check(got == want, where + 'ADR %r, want %r' % (got, want))
        phones = {}
        for tel in card.contents.get('tel', []):
            types = [t.upper() for t in ','.join(tel.params.get('TYPE', [])).split(',')]
            for field, kind in (('PHONE_HOME', 'HOME'), ('PHONE_WORK', 'WORK'),
                                ('PHONE_FAX', 'FAX'), ('PHONE_CAR', 'CELL')):
                if kind in types:
                    phones[field] = tel.value
        want = {k: row[k] for k in ('PHONE_HOME', 'PHONE_WORK', 'PHONE_FAX', 'PHONE_CAR')
                if row.get(k)}
        check(phones == want, where + 'TEL %r, want %r' % (phones, want))
        categories = []
        for c in card.contents.get('categories', []):
            categories += c.value if isinstance(c.value, list) else c.value.split(',')
        want = [LIST_NAMES[i] for i in range(3) if row.get('LIST%d' % (i + 1))]
        check(categories == want, where + 'CATEGORIES %r, want %r' % (categories, want))
        note = card.note.value if 'note' in card.contents else ''
        check(note == row.get('MEMO', '').replace('\r\n', '\n'), where + 'NOTE %r' % note)
        for n in (1, 2, 3):
            name = 'x-rostelle-user%d' % n
            got = card.contents[name][0].value if name in card.contents else ''
            check(got.replace('\\,', ',').replace('\\;', ';') == row.get('USER%d' % n, ''),
                  where + name + ' ' + got)
        check(card.contents['x-rostelle-date'][0].value == row['DATE'].strftime('%Y%m%d'),
              where + 'X-ROSTELLE-DATE')


def export_and_back(work):
    os.makedirs(work)
    env = settings(work, 'SOURCE')
    source = os.path.join(work, 'source.dbf')
    written_by_dbf(source, env)
    uids = None
    for version in ('3.0', '4.0'):
        out = os.path.join(work, 'out%s.vcf' % version)
        args = ['export', source, out, '--vcard'] + (['--version', '4.0'] if version == '4.0'
                                                     else [])
        result = tool(*args, env=env)
        check(result.returncode == 0, 'export %s: %s' % (version, result.stderr))
        if version == '3.0':
            read_with_vobject(out, version)
        # Each version imported back into a table of the same alias (the same sublist names).
        back_dir = os.path.join(work, version)
        os.makedirs(back_dir)
        back = os.path.join(back_dir, 'source.dbf')
        new_book(back, env)
        result = tool('import', back, out, '--vcard', env=env)
        check(result.returncode == 0 and result.stdout.split('\n')[0] == str(len(ROWS)),
              'import %s: %s %s' % (version, result.stdout, result.stderr))
        original, copied = records(source), records(back)
        check(len(copied) == len(original), '%s: %d records back' % (version, len(copied)))
        exported_uids = [line[4:] for line in open(out, encoding='utf-8', newline='').read().split('\r\n')
                         if line.startswith('UID:')]
        for number, (a, b) in enumerate(zip(original, copied), 1):
            for field, value in a.items():
                got = b[field]
                if field == 'MEMO':
                    # The import keeps the card's UID as the memo's last line.
                    want = (value + '\r\n' if value else '') + 'UID: ' + exported_uids[number - 1]
                    check(got == want, '%s record %d MEMO %r, want %r' % (version, number, got,
                                                                          want))
                else:
                    check(got == value, '%s record %d %s %r, want %r' % (version, number, field,
                                                                         got, value))
        # The UID is the record's own: the same in both versions and after the trip back.
        if uids is None:
            uids = exported_uids
        check(exported_uids == uids, 'UIDs differ between versions')
        again = os.path.join(work, 'again%s.vcf' % version)
        tool('export', back, again, '--vcard', env=env)
        again_uids = [line[4:] for line in open(again, encoding='utf-8', newline='').read().split('\r\n')
                      if line.startswith('UID:')]
        check(again_uids == uids, '%s: UIDs after the trip back %r' % (version, again_uids))


def exports_as_before(work):
    shutil.copytree(EXPORTED, work)
    windir = os.path.join(work, 'win')
    os.makedirs(windir)
    with open(os.path.join(windir, 'VELR.INI'), 'w', encoding='utf-8') as ini:
        for alias in ('BOOK', 'WIDE'):
            ini.write('[ZUD LIST NAMES %s]\nList1Name=Friends\nList2Name=\n'
                      'List3Name=Fa,mily;\\ \u00e9\n' % alias)
    env = dict(os.environ, ROSTELLE_WINDIR=windir)
    # Every line as written, but the REV: the time of the export.
    def lines(path):
        with open(path, 'rb') as f:
            return [l for l in f.read().split(b'\r\n') if not l.startswith(b'REV:')]
    for name in sorted(os.listdir(EXPORTED)):
        if not name.endswith('.vcf'):
            continue
        table, version = name[:-4].rsplit('-', 1)
        out = os.path.join(work, 'out-' + name)
        result = tool('export', os.path.join(work, table + '.dbf'), out, '--vcard', '--version',
                      version, env=env)
        check(result.returncode == 0, 'export %s: %s' % (name, result.stderr))
        check(lines(out) == lines(os.path.join(EXPORTED, name)), name + ' differs')


def import_fixtures(work):
    os.makedirs(work)
    for name, cards in FIXTURES.items():
        folder = os.path.join(work, name)
        os.makedirs(folder)
        env = settings(folder, 'BOOK')
        path = os.path.join(folder, 'book.dbf')
        new_book(path, env)
        args = ['import', path, os.path.join(TESTDATA, name), '--vcard']
        if name.startswith('outlook'):
            refused = tool(*args, env=env)
            check(refused.returncode == 1 and 'code page 437 lacks' in refused.stderr,
                  name + ': lacking characters not refused: ' + refused.stderr)
            check(records(path) == [], name + ': refusal appended records')
            args.append('--unrepresentable=nearest')
        result = tool(*args, env=env)
        check(result.returncode == 0, name + ': ' + result.stderr)
        got = records(path)
        check(len(got) == len(cards), '%s: %d records, want %d' % (name, len(got), len(cards)))
        for number, (record, want) in enumerate(zip(got, cards), 1):
            for field, value in record.items():
                if field == 'DATE':
                    check(value is not None, '%s card %d: no DATE' % (name, number))
                    continue
                expected = want.get(field, False if isinstance(value, bool) else '')
                if field == 'MEMO':
                    check(value.split('\r\n') == expected.split('\r\n'),
                          '%s card %d MEMO %r' % (name, number, value))
                else:
                    check(value == expected, '%s card %d %s %r, want %r' % (name, number, field,
                                                                            value, expected))


def partly_valid(work):
    source = os.path.join(work, 'partly.vcf')
    with open(source, 'w', newline='') as f:
        f.write(PARTLY_VALID)
    path = os.path.join(work, 'partly.dbf')
    env = dict(os.environ)
    new_book(path, env)
    refused = tool('import', path, source, '--vcard')
    check(refused.returncode == 1, 'partly valid file imported: ' + refused.stdout)
    check('2 cards cannot be read' in refused.stderr and 'card 2' in refused.stderr and
          'card 4' in refused.stderr, 'refusal does not list the cards: ' + refused.stderr)
    check(records(path) == [], 'the refusal appended records')
    done = tool('import', path, source, '--vcard', '--skip-bad-cards')
    check(done.returncode == 0 and done.stdout.startswith('2\n'), 'skip: ' + done.stdout +
          done.stderr)
    check('card 2' in done.stdout and 'card 4' in done.stdout, 'left out cards not listed')
    check([r['LAST'] for r in records(path)] == ['One', 'Three'], 'skip imported the wrong cards')


def main():
    with tempfile.TemporaryDirectory() as work:
        export_and_back(os.path.join(work, 'export'))
        exports_as_before(os.path.join(work, 'as_before'))
        import_fixtures(os.path.join(work, 'fixtures'))
        partly_valid(work)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
