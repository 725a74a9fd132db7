#!/usr/bin/python3
# Temporary files never follow a link, and none is left behind: symbolic links planted at the
# names the program gives its temporary files (a letter, '$', the time of day, an extension)
# point at a file that must stay unchanged while the command still succeeds; a failed export
# leaves its directory as it was.
# Usage: temp_files.py PATH-TO-ROSTELLE-TOOL
import os
import time

import support
from support import IntegrityTest

LETTERS = 'EKTC'
EXTENSIONS = ('dbf', 'dbt', 'DBF', 'DBT', 'tmp', 'TMP', 'txt', 'TXT')
PLANT_SECONDS = 5
SECRET = b'a file the program must never write\n'


def plant_links(folder, target):
    """Links named <letter>$hhmmss.<ext> for each second from now on, pointing at `target`, or
    when `target` is a directory, each at a name there that does not exist (a dangling link).
    Returns the names."""
    names = []
    now = time.time()
    for second in range(PLANT_SECONDS):
        stamp = time.strftime('%H%M%S', time.localtime(now + second))
        for letter in LETTERS:
            for ext in EXTENSIONS:
                name = '%s$%s.%s' % (letter, stamp, ext)
                link = os.path.join(folder, name)
                if not os.path.lexists(link):
                    if os.path.isdir(target):
                        os.symlink(os.path.join(target, 'via-' + name), link)
                    else:
                        os.symlink(target, link)
                    names.append(name)
    return names


def write_long_csv(path):
    """A CSV whose second line holds a value longer than any character field."""
    with open(path, 'w') as f:
        f.write('"Short","x"\r\n"Long","%s"\r\n' % ('y' * 3000))


class PlantedLinks(IntegrityTest):
    CASES = [
        ('export --dbf', lambda src: ['export', src, 'out.dbf', '--dbf']),
        ('export --dbf over an existing table', lambda src: ['export', src, 'old.dbf', '--dbf']),
        ('export --csv', lambda src: ['export', src, 'out', '--csv']),
        ('export --sdf', lambda src: ['export', src, 'out', '--sdf']),
        ('reindex', lambda src: ['reindex', src]),
        ('pack', lambda src: ['pack', src]),
        ('import --csv of a value a memo field takes',
         lambda src: ['import', src, 'long.csv', '--csv', '--match', 'LAST=FIELD1', '--match',
                      'MEMO=FIELD2']),
    ]

    def test_links_are_not_followed(self):
        for (label, command), dangling in [(c, d) for d in (False, True) for c in self.CASES]:
            with self.subTest(label, dangling=dangling):
                case = self.path(label.replace(' ', '_') + ('-dangling' if dangling else ''))
                os.mkdir(case)
                victim_dir = os.path.join(case, 'victim')
                os.mkdir(victim_dir)
                victim = os.path.join(victim_dir, 'secret')
                with open(victim, 'wb') as f:
                    f.write(SECRET)
                source = os.path.join(case, 'source.dbf')
                support.make_addressbook(source, 5)
                self.tool_ok('delete', source, '2')
                support.make_addressbook(os.path.join(case, 'old.dbf'), 2, reindex=False)
                write_long_csv(os.path.join(case, 'long.csv'))
                links = plant_links(case, victim_dir if dangling else victim)
                r = support.tool(*command('source.dbf'), cwd=case)
                with open(victim, 'rb') as f:
                    self.assertEqual(f.read(), SECRET, '%s wrote through a planted link' % label)
                self.assertEqual(os.listdir(victim_dir), ['secret'],
                                 '%s created files through planted links' % label)
                self.assertFalse(r.timed_out)
                self.assertEqual(r.returncode, 0, '%s: %r' % (label, r))
                followed = [n for n in links if not os.path.islink(os.path.join(case, n))]
                self.assertEqual(followed, [], 'links replaced by %s' % label)


class NothingLeftBehind(IntegrityTest):
    def test_failed_export(self):
        source = self.path('source.dbf')
        support.make_addressbook(source, 5)
        cases = [('final name is a directory', 'taken.dbf', '--dbf'),
                 ('final text name is a directory', 'taken', '--csv')]
        os.mkdir(self.path('taken.dbf'))
        os.mkdir(self.path('taken.TXT'))
        os.mkdir(self.path('taken.txt'))
        if os.geteuid() != 0:
            locked = self.path('locked')
            os.mkdir(locked)
            os.chmod(locked, 0o500)
            self.addCleanup(os.chmod, locked, 0o700)
            cases += [('directory not writable', os.path.join('locked', 'out.dbf'), '--dbf'),
                      ('directory not writable (csv)', os.path.join('locked', 'out'), '--csv')]
        for label, out, fmt in cases:
            with self.subTest(label):
                before = self.listing()
                r = support.tool('export', source, out, fmt, cwd=self.dir)
                self.assertFalse(r.timed_out)
                self.assertEqual(r.returncode, 1, r)
                self.assertEqual(self.listing(), before, 'files left by a failed export')

    def listing(self):
        names = set()
        for folder, dirs, files in os.walk(self.dir):
            for n in dirs + files:
                names.add(os.path.relpath(os.path.join(folder, n), self.dir))
        return sorted(names)


if __name__ == '__main__':
    support.main()
