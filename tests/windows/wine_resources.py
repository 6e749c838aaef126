"""The resources of the Windows build's three files, read back from the
files themselves with pefile (Debian: python3-pefile): the icon's sizes
and pixels, the version, the screensaver's name, the manifest."""

import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

from wine_context import PALETTE, check, expect_status, screen_of

try:
    import pefile
except ImportError:
    # Debian's python3-pefile, where another python3 comes first on PATH.
    sys.path.append('/usr/lib/python3/dist-packages')
    import pefile

ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
# The icon's picture: the 16 x 16 square of this frame (scripts/make-icon.sh).
ICON_SEED, ICON_FRAME, ICON_LEFT, ICON_TOP = 1, 77, 344, 340
RT_ICON, RT_STRING, RT_GROUP_ICON, RT_MANIFEST = 3, 6, 14, 24
SUPPORTED_OS = {  # Windows 7, 8, 8.1, 10 and 11
    '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}', '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}',
    '{1f676c76-80e1-4239-95bb-83d0f6d0da78}', '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'}


def resources(image, kind):
    """{name or id: bytes of its first language} of one resource type."""
    found = {}
    directory = getattr(image, 'DIRECTORY_ENTRY_RESOURCE', None)
    for entry in directory.entries if directory else []:
        if entry.id != kind:
            continue
        for named in entry.directory.entries:
            data = named.directory.entries[0].data.struct
            key = str(named.name) if named.name is not None else named.id
            found[key] = image.get_data(data.OffsetToData, data.Size)
    return found


def first_icon_group(image):
    """The sizes and pictures of the group Explorer shows: the first one."""
    groups = resources(image, RT_GROUP_ICON)
    check(groups, 'no icon at all')
    group = groups[sorted(groups, key=lambda key: (isinstance(key, int), key))[0]]
    icons = resources(image, RT_ICON)
    _, _, count = struct.unpack_from('<HHH', group)
    members = {}
    for i in range(count):
        width, height, _, _, _, _, _, icon_id = struct.unpack_from('<BBBBHHIH', group, 6 + 14 * i)
        members[width or 256] = icons[icon_id]
    return members


def bitmap_pixels(data):
    """The RGB rows of an icon's bitmap (4 or 8 bits a pixel with a palette,
    or 24 or 32), top row first."""
    size, width, height, _, bits = struct.unpack_from('<IiiHH', data)
    height //= 2  # the picture, then its mask
    colours = 1 << bits if bits <= 8 else 0
    palette = [struct.unpack_from('<BBB', data, size + 4 * i) for i in range(colours)]
    start = size + 4 * colours
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in range(height):
        row = data[start + stride * (height - 1 - y):]
        pixels = []
        for x in range(width):
            if bits <= 8:
                byte = row[x * bits // 8]
                index = byte >> (8 - bits - x * bits % 8) & ((1 << bits) - 1)
                blue, green, red = palette[index]
            else:
                blue, green, red = row[x * bits // 8:x * bits // 8 + 3]
            pixels.append(red << 16 | green << 8 | blue)
        rows.append(pixels)
    return rows


def expected_icon(screen, size):
    """The square at the largest whole scale, centred on black."""
    scale = size // 16
    margin = (size - 16 * scale) // 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = margin <= x < margin + 16 * scale and margin <= y < margin + 16 * scale
            pixel = screen[(ICON_TOP + (y - margin) // scale) * 640 + ICON_LEFT + (x - margin) // scale]
            row.append(PALETTE[pixel] if inside else 0)
        rows.append(row)
    return rows


def check_icon(name, image, screen):
    members = first_icon_group(image)
    check(sorted(members) == ICON_SIZES, '%s: the icon\'s sizes are %s' % (name, sorted(members)))
    for size, data in members.items():
        if data.startswith(b'\x89PNG'):
            width, height = struct.unpack_from('>II', data, 16)
            check((width, height) == (size, size), '%s: the %d px icon is %dx%d' % (name, size, width, height))
            continue
        check(bitmap_pixels(data) == expected_icon(screen, size),
              '%s: the %d px icon is not the program\'s picture' % (name, size))


def check_version(name, image, version, original):
    fixed = image.VS_FIXEDFILEINFO[0]
    numbers = [int(part) for part in version.split('.')] + [0]
    check([fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF, fixed.FileVersionLS >> 16,
           fixed.FileVersionLS & 0xFFFF] == numbers, '%s: the fixed file version' % name)
    strings = {}
    for info in image.FileInfo[0]:
        for table in getattr(info, 'StringTable', []):
            strings.update({key.decode(): value.decode() for key, value in table.entries.items()})
    check(strings.get('ProductName') == 'Particles', '%s: the product %r' % (name, strings))
    check(version in strings.get('ProductVersion', '') and version in strings.get('FileVersion', ''),
          '%s: the version strings %r' % (name, strings))
    check(strings.get('OriginalFilename') == original, '%s: the file name %r' % (name, strings))
    for key in ('CompanyName', 'FileDescription', 'LegalCopyright'):
        check(strings.get(key), '%s: no %s' % (name, key))
    return strings


def string_one(image):
    """String 1: the second of block 1's sixteen counted UTF-16 strings."""
    block = resources(image, RT_STRING).get(1, b'')
    at = 0
    for index in range(2):
        length, = struct.unpack_from('<H', block, at)
        if index == 1:
            return block[at + 2:at + 2 + 2 * length].decode('utf-16-le')
        at += 2 + 2 * length
    return None


def settings_of(name, image):
    manifest = resources(image, RT_MANIFEST).get(1)
    check(manifest is not None, '%s: no manifest' % name)
    found = {}
    for element in ElementTree.fromstring(manifest).iter():
        tag = element.tag.split('}')[-1]
        if tag == 'supportedOS':
            found.setdefault('supportedOS', set()).add(element.get('Id').lower())
        elif tag == 'assemblyIdentity' and element.get('name') == 'Microsoft.Windows.Common-Controls':
            found['commonControls'] = element.get('version')
        elif tag == 'assemblyIdentity' and element.get('name') == 'Particles':
            found['version'] = element.get('version')
        elif tag in ('dpiAware', 'dpiAwareness', 'longPathAware', 'activeCodePage'):
            found[tag] = element.text.strip()
    return found


def check_manifest(name, image, version):
    found = settings_of(name, image)
    check(found.get('version') == version + '.0', '%s: the manifest\'s version is %r, not %s.0'
          % (name, found.get('version'), version))
    check(found.get('supportedOS') == SUPPORTED_OS, '%s: supportedOS %s' % (name, found))
    check(found.get('commonControls') == '6.0.0.0', '%s: no common controls 6: %s' % (name, found))
    check(found.get('dpiAwareness', '').startswith('PerMonitorV2') and found.get('dpiAware') == 'true/pm',
          '%s: not aware of each monitor\'s scaling: %s' % (name, found))
    check(found.get('longPathAware') == 'true', '%s: not aware of long paths: %s' % (name, found))
    check(found.get('activeCodePage') == 'UTF-8', '%s: no UTF-8 code page: %s' % (name, found))
    return found


def case_resources(context):
    files = [('particles.exe', context.exe), ('particles.scr', context.screensaver)]
    check(all(path for _, path in files) and context.installer, 'the three files are needed')
    folder = context.fresh_folder('resources')
    result = context.native(['--display', 'headless', '--seed', str(ICON_SEED), '--frames',
                             str(ICON_FRAME), '--dump', 'screen.png'], folder)
    expect_status(result, 0, 'the Linux build\'s picture')
    screen = screen_of(os.path.join(folder, 'screen.png'))
    version = context.native(['--version']).stdout.decode().split()[-1]
    for name, path in files:
        image = pefile.PE(path)
        check_icon(name, image, screen)
        strings = check_version(name, image, version, name)
        check_manifest(name, image, version)
        print('%s: icon %s px, the program\'s picture; %s %s, %s; manifest as asked'
              % (name, ICON_SIZES, strings['ProductName'], strings['ProductVersion'],
                 strings['FileDescription']))
    title = string_one(pefile.PE(context.screensaver))
    check(title == 'Particles', 'the screensaver\'s string 1 is %r' % title)
    print('particles.scr: string 1 %r' % title)

    installer = pefile.PE(context.installer)
    sizes = sorted(first_icon_group(installer))
    check(sizes == ICON_SIZES, 'the installer\'s icon sizes are %s' % sizes)
    strings = check_version('the installer', installer, version,
                            os.path.basename(context.installer))
    found = settings_of('the installer', installer)
    check(found.get('dpiAware') == 'true' and found.get('longPathAware') == 'true'
          and SUPPORTED_OS <= found.get('supportedOS', set()), 'the installer\'s manifest: %s' % found)
    print('the installer: icon %s px, %s %s, DPI and long paths in its manifest'
          % (sizes, strings['ProductName'], strings['ProductVersion']))
