"""Kobrant.ini as the program stores it, for the scripts that start Kobrant with chosen options.

Nine 32-bit little-endian numbers in a fixed order, then the catalogue mask and the working
directory, each as its length counting a closing zero byte, its bytes and that zero byte.
"""
import os
import struct

# The numbers in the order of the file, with the program's defaults.
NUMBERS = (('use_catalogue', 1), ('option_p', 1), ('option_pp', 1), ('verbose', 1), ('compare', 0),
           ('blocking_factor', 0), ('rewind_tape', 1), ('option_fat', 0), ('option_buffered', 0))


def write_settings(path, catalogue_mask, working_directory, **numbers):
    """Writes `path`; every number not named keeps the program's default. Paths may be str or bytes."""
    unknown = set(numbers) - {name for name, _ in NUMBERS}
    if unknown:
        raise TypeError('no such Kobrant.ini number: %s' % ', '.join(sorted(unknown)))
    with open(path, 'wb') as out:
        out.write(struct.pack('<9i', *(numbers.get(name, default) for name, default in NUMBERS)))
        for text in (os.fsencode(catalogue_mask), os.fsencode(working_directory)):
            out.write(struct.pack('<I', len(text) + 1) + text + b'\0')
