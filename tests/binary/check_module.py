#!/usr/bin/env python3
"""Reads a built module with the toolchain's own object readers and checks
its interface: what it exports, what it imports, how it is hardened.

    check_module.py elf libmorvalen.so
    check_module.py pe x86|x64|arm64 reference|runtime-free morvalen.dll morvalen.pdb morvalen.lib
    check_module.py program x86|x64 PROGRAM.exe VERSION HOLDER
    check_module.py dll x86|x64|arm64 reference|runtime-free morvalen.dll VERSION HOLDER

For a shipped Windows program: its architecture, its version resource (the
numbers and strings of VERSION, the licence's HOLDER), and that it is
stripped, its DWARF in the file its debug link names beside it.

For a Windows module: its architecture, and the flavour, which says what it
imports: the platform runtime's _stat64i32, bound by manifest (reference), or
the system's GetFileAttributesExA and no manifest, but a version resource
(runtime-free). For a DLL a zip ships: its version resource, where its
flavour has one, with VERSION and HOLDER.
"""
import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def tool(name, default=None):
    """The path the build found for a tool (MORVALEN_LLVM_READOBJ for llvm-readobj), or its name."""
    return os.environ.get("MORVALEN_" + name.upper().replace("-", "_"), default or name)


def check_elf(module):
    expected_exports = {
        "_Z10fnmorvalenPcP3TD1",
        "nmorvalen",
        "_ZN9CmorvalenC1Ev",
        "_ZN9CmorvalenC2Ev",
        "_ZN9CmorvalenaSERKS_",
    }
    # The file-status call, under the names that the C library gives it
    # with 64-bit offsets and time, the stack protector's handler, and the
    # weak hooks that every shared object's start-up files reference.
    allowed_imports = {
        "fstatat",
        "fstatat64",
        "__fstatat64_time64",
        "__stack_chk_fail",
        "__cxa_finalize",
        "__gmon_start__",
        "_ITM_registerTMCloneTable",
        "_ITM_deregisterTMCloneTable",
    }

    defined, undefined = set(), set()
    for line in run(tool("readelf"), "-W", "--dyn-syms", module).splitlines():
        fields = line.split()
        if len(fields) < 8 or not fields[0].rstrip(":").isdigit() or fields[0] == "0:":
            continue
        bind, visibility, section, name = fields[4], fields[5], fields[6], fields[7].split("@")[0]
        # A unique symbol would keep the module mapped after its last dlclose.
        check(bind != "UNIQUE", f"{name} is a unique symbol")
        if bind not in ("GLOBAL", "WEAK"):
            continue
        (undefined if section == "UND" else defined).add(name)
        if section != "UND":
            check(visibility == "DEFAULT", f"{name} is exported with visibility {visibility}")
    check(defined == expected_exports, f"exports {sorted(defined)}, expected {sorted(expected_exports)}")
    check(undefined <= allowed_imports, f"imports {sorted(undefined - allowed_imports)} beyond libc's file-status calls")
    check("__stack_chk_fail" in undefined, "built without the stack protector")

    dynamic = run(tool("readelf"), "-W", "-d", module)
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", dynamic)
    check(needed == ["libc.so.6"], f"needs {needed}, expected libc.so.6 alone")
    check(re.search(r"\(SONAME\)\s+Library soname: \[libmorvalen\.so\.1\]", dynamic), "no SONAME libmorvalen.so.1")
    check(re.search(r"\(FLAGS\).*BIND_NOW", dynamic) or re.search(r"\(FLAGS_1\).*\bNOW\b", dynamic), "no BIND_NOW")
    check("TEXTREL" not in dynamic, "text relocations")
    check("NODELETE" not in dynamic, "marked NODELETE, so it cannot unload")

    segments = run(tool("readelf"), "-W", "-l", module)
    check("GNU_RELRO" in segments, "no RELRO segment")
    stack = re.search(r"GNU_STACK(?:\s+\S+){5}\s+(\S+)", segments)
    check(stack is not None and "E" not in stack.group(1), "executable stack")

    # Beyond the start-up files' own single entry, an initialiser or a
    # destructor of the module's own would show here.
    for line in run(tool("readelf"), "-W", "-S", module).splitlines():
        match = re.search(r"\]\s+(\.init_array|\.fini_array|\.ctors|\.dtors)\s+\S+\s+\S+\s+\S+\s+([0-9a-f]+)", line)
        if match:
            check(int(match.group(2), 16) <= 8, f"{match.group(1)} holds initialisers of the module's own")


def readobj(module, *options):
    return run(tool("llvm-readobj"), *options, module)


# What the platform's conventions make different on each architecture. The
# x64 names mark pointers and references as 64-bit (E) and have no thiscall,
# and ARM64's are the same; the oldest x64 system of the runtime's era is
# 5.02, and the oldest that the platform's linker accepts for ARM64 is 6.02.
# ARM64 has no reference build: its runtime was never built for ARM64.
X64_EXPORTS = ["??0Cmorvalen@@QEAA@XZ", "??4Cmorvalen@@QEAAAEAV0@AEBV0@@Z", "?fnmorvalen@@YAHPEADPEAUTD1@@@Z",
               "?nmorvalen@@3HA"]
ARCHITECTURES = {
    "x86": {
        "machine": "IMAGE_FILE_MACHINE_I386",
        "exports": ["??0Cmorvalen@@QAE@XZ", "??4Cmorvalen@@QAEAAV0@ABV0@@Z", "?fnmorvalen@@YAHPADPAUTD1@@@Z",
                    "?nmorvalen@@3HA"],
        "version": (5, 1),
        "objdump": "i686-w64-mingw32-objdump",
        "manifest": "x86",
        "sections": set(),
        "unwind_entry_size": None,
    },
    "x64": {
        "machine": "IMAGE_FILE_MACHINE_AMD64",
        "exports": X64_EXPORTS,
        "version": (5, 2),
        "objdump": "x86_64-w64-mingw32-objdump",
        "manifest": "amd64",
        "sections": {".pdata"},
        "unwind_entry_size": 12,
    },
    "arm64": {
        "machine": "IMAGE_FILE_MACHINE_ARM64",
        "exports": X64_EXPORTS,
        "version": (6, 2),
        # GNU objdump here cannot read an ARM64 image.
        "objdump": "llvm-objdump",
        "manifest": None,
        "sections": {".pdata"},
        "unwind_entry_size": 8,
    },
}
# What each flavour imports, and nothing else.
IMPORTS = {
    "reference": ("MSVCR80D.dll", "_stat64i32"),
    "runtime-free": ("kernel32.dll", "GetFileAttributesExA"),
}


def moves_stack_x64(instruction):
    return re.match(r"(push|pop|call|enter|leave)", instruction) or re.search(r",\s*%rsp$", instruction)


def moves_stack_arm64(instruction):
    # A call (which writes the link register), a write to sp, or a load or
    # store that writes sp back, before or after.
    return (re.match(r"(bl|blr)\s", instruction) or re.match(r"\w+\s+sp,", instruction)
            or re.search(r"\[sp[^\]]*\]!|\[sp\],", instruction))


def check_unwind_data(module, arch):
    """On x64 and ARM64 the system unwinds a stack through the function
    table alone: every instruction that moves the stack pointer or calls
    must lie in a function that has an entry. Leaf code that does neither
    needs none."""
    unwind = readobj(module, "--unwind")
    if arch == "arm64":
        # An entry gives the function's start and, packed or in its
        # unwind record, its length in bytes.
        ranges = [(int(start, 16), int(start, 16) + int(length)) for start, length in re.findall(
            r"RuntimeFunction \{\s+Function: (0x[0-9A-Fa-f]+).*?FunctionLength: (\d+)", unwind, re.S)]
        moves_stack = moves_stack_arm64
    else:
        ranges = [(int(start, 16), int(end, 16)) for start, end in re.findall(
            r"StartAddress: \((0x[0-9A-Fa-f]+)\)\s+EndAddress: \((0x[0-9A-Fa-f]+)\)", unwind)]
        moves_stack = moves_stack_x64
    # The loader finds the table through the exception directory.
    size = re.search(r"ExceptionTableSize: (0x[0-9A-Fa-f]+)", readobj(module, "--file-headers"))
    entry_size = ARCHITECTURES[arch]["unwind_entry_size"]
    check(ranges and size is not None and int(size.group(1), 16) == entry_size * len(ranges),
          "no unwind data in the exception directory")
    listing = run(tool("llvm-objdump"), "-d", "--no-show-raw-insn", module)
    for address, instruction in re.findall(r"^\s*([0-9a-f]+):\s+(.*)$", listing, re.M):
        if moves_stack(instruction.strip()) and not any(start <= int(address, 16) < end for start, end in ranges):
            failures.append(f"no unwind data for {instruction.strip()} at 0x{address}")


def check_manifest(module, architecture):
    """The manifest is the module's one resource, and binds it to the
    runtime it imports from, for its own architecture."""
    resources = readobj(module, "--coff-resources")
    total = re.search(r"Total Number of Resources: (\d+)", resources)
    check(total is not None and total.group(1) == "1", "more than one resource")
    check(re.search(r"Type: MANIFEST \(ID 24\)", resources) and re.search(r"Name: \(ID 2\)", resources),
          "the resource is not manifest 2")
    manifest = resource_bytes(resources)
    namespace = {"asm": "urn:schemas-microsoft-com:asm.v1"}
    identities = ElementTree.fromstring(manifest).findall(".//asm:dependentAssembly/asm:assemblyIdentity", namespace)
    check([identity.attrib for identity in identities] == [{
        "type": "win32",
        "name": "Microsoft.VC80.DebugCRT",
        "version": "8.0.50727.762",
        "processorArchitecture": architecture,
        "publicKeyToken": "1fc8b3b9a1e18e3b",
    }], f"manifest depends on {[identity.attrib for identity in identities]}")


def resource_bytes(listing):
    return bytes.fromhex("".join(re.findall(r"^\s+[0-9A-F]{4}: ((?:[0-9A-F]+ ?)+)\s+\|", listing, re.M)).replace(" ", ""))


def version_nodes(data, offset=0, end=None):
    """The nodes of a VS_VERSIONINFO tree: (key, value, children) each, a
    text value as a str and a binary one as bytes."""
    end = len(data) if end is None else end
    nodes = []
    while offset + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            break
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        if kind == 1:
            value = data[value_at:value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")
            value_size = 2 * value_length
        else:
            value, value_size = data[value_at:value_at + value_length], value_length
        children_at = (value_at + value_size + 3) & ~3
        nodes.append((key, value, version_nodes(data, children_at, offset + length)))
        offset = (offset + length + 3) & ~3
    return nodes


def check_version_resource(path, version, holder, file_type, description=None):
    """A shipped file's one resource, its version: the numbers and strings
    of VERSION (or, where VERSION is None, the version its own strings
    say), HOLDER as the company and in the copyright, the file's own name,
    FILE_TYPE (1 a program, 2 a DLL), and a description holding
    DESCRIPTION. Returns its strings."""
    resources = readobj(path, "--coff-resources")
    check(re.search(r"Total Number of Resources: 1\b", resources) and "Type: VERSIONINFO (ID 16)" in resources,
          f"{path} has not one resource, its version")
    if failures:
        return {}
    nodes = version_nodes(resource_bytes(resources))
    check(len(nodes) == 1 and nodes[0][0] == "VS_VERSION_INFO", f"{path}: no VS_VERSION_INFO")
    if failures:
        return {}
    _, fixed, children = nodes[0]
    signature, _, file_ms, file_ls, product_ms, product_ls, _, _, _, kind = struct.unpack_from("<10I", fixed)
    strings = {key: value for block, _, tables in children if block == "StringFileInfo"
               for _, _, entries in tables for key, value, _ in entries}
    version = version or strings.get("FileVersion", "")
    check(re.fullmatch(r"\d+\.\d+\.\d+", version), f"{path}: version {version!r} is not MAJOR.MINOR.PATCH")
    if failures:
        return {}
    major, minor, patch = (int(part) for part in version.split("."))
    numbers = ((major << 16) | minor, patch << 16)
    check(signature == 0xFEEF04BD, f"{path}: the fixed file information's signature is {signature:#x}")
    check((file_ms, file_ls) == numbers and (product_ms, product_ls) == numbers,
          f"{path}: file version {file_ms >> 16}.{file_ms & 0xffff}.{file_ls >> 16}.{file_ls & 0xffff}, "
          f"product version {product_ms >> 16}.{product_ms & 0xffff}.{product_ls >> 16}.{product_ls & 0xffff}, "
          f"expected {version}.0")
    check(kind == file_type, f"{path}: file type {kind}, expected {file_type}")
    expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "morvalen",
                "OriginalFilename": os.path.basename(path)}
    if holder is not None:
        expected["CompanyName"] = holder
    for key, value in expected.items():
        check(strings.get(key) == value, f"{path}: {key} is {strings.get(key)!r}, expected {value!r}")
    check(strings.get("CompanyName") and strings["CompanyName"] in strings.get("LegalCopyright", ""),
          f"{path}: LegalCopyright does not name {strings.get('CompanyName')!r}")
    if description is not None:
        check(description in strings.get("FileDescription", ""),
              f"{path}: FileDescription {strings.get('FileDescription')!r} does not say {description!r}")
    print(f"{path}: version resource {strings}")
    return strings


def check_dll(arch, flavour, dll, version, holder):
    """A DLL a zip ships: the runtime-free build says its version and
    flavour; the reference build keeps the module's frame, its manifest its
    one resource and no version."""
    check(ARCHITECTURES[arch]["machine"] in readobj(dll, "--file-headers"), f"{dll} is not for {arch}")
    if flavour == "runtime-free":
        check_version_resource(dll, version, holder, 2, "runtime-free")
    else:
        check("VERSIONINFO" not in readobj(dll, "--coff-resources"), f"{dll}, the reference build, has a version")


def check_program(arch, program, version, holder):
    """A program the zips ship: its machine, one version resource that says
    VERSION and HOLDER, and no DWARF of its own."""
    headers = readobj(program, "--file-headers")
    check(ARCHITECTURES[arch]["machine"] in headers, f"{program} is not for {arch}")
    check_version_resource(program, version, holder, 1)
    if failures:
        return
    name = os.path.basename(program)
    sections = readobj(program, "--sections")
    check(".debug_" not in sections, f"{program} is not stripped: it has DWARF sections")
    link = re.search(r"Name: \.gnu_debuglink", sections)
    debug = os.path.join(os.path.dirname(program), os.path.splitext(name)[0] + ".debug")
    check(link is not None and os.path.isfile(debug) and ".debug_info" in readobj(debug, "--sections"),
          f"{program}: no debug link to a {debug} with its DWARF")


def check_pe(arch, flavour, module, pdb, implib):
    platform = ARCHITECTURES[arch]
    expected_exports = list(enumerate(platform["exports"], start=1))

    headers = readobj(module, "--file-headers")
    if platform["machine"] not in headers:
        # Nothing else is read the same way in an image of another machine.
        failures.append(f"not an {arch} image")
        return
    check("IMAGE_FILE_DLL" in headers, "not a DLL")
    flags = ["IMAGE_DLL_CHARACTERISTICS_DYNAMIC_BASE", "IMAGE_DLL_CHARACTERISTICS_NX_COMPAT"]
    if platform["unwind_entry_size"]:
        flags.append("IMAGE_DLL_CHARACTERISTICS_HIGH_ENTROPY_VA")
        check_unwind_data(module, arch)
    else:
        # Free of exception handlers, or a real table of safe ones: a load
        # configuration whose handler table and count are both non-zero.
        load_config = readobj(module, "--coff-load-config")
        table = re.search(r"SEHandlerTable: (0x[0-9A-Fa-f]+)", load_config)
        count = re.search(r"SEHandlerCount: (\d+)", load_config)
        safe_seh = table is not None and int(table.group(1), 16) != 0 and count is not None and int(count.group(1)) != 0
        check("IMAGE_DLL_CHARACTERISTICS_NO_SEH" in headers or safe_seh,
              "neither SAFESEH nor free of exception handlers")
    # The shadow-stack mark lives in the debug directory's extended
    # characteristics, not in the optional header.
    check("IMAGE_DLL_CHARACTERISTICS_EX_CET_COMPAT" in readobj(module, "--coff-debug-directory"),
          "not marked CET-compatible")
    for flag in flags:
        check(flag in headers, f"{flag} not set")
    # Hosts of the runtime's era refuse a module that asks for 6.0.
    for field in ("OperatingSystem", "Subsystem"):
        major = re.search(rf"Major{field}Version: (\d+)", headers)
        minor = re.search(rf"Minor{field}Version: (\d+)", headers)
        version = (int(major.group(1)), int(minor.group(1))) if major and minor else None
        check(version == platform["version"], f"{field} version is {version}, expected {platform['version']}")
    check("IMAGE_SUBSYSTEM_WINDOWS_GUI" in headers, "subsystem is not windows")
    entry = re.search(r"AddressOfEntryPoint: (0x[0-9A-Fa-f]+)", headers)
    check(entry is not None and int(entry.group(1), 16) != 0, "no entry point")

    # The export directory, as an independent reader sees it.
    if platform["objdump"] == "llvm-objdump":
        directory = run(tool("llvm-objdump"), "-p", module)
        check(re.search(r"^ DLL name: morvalen\.dll$", directory, re.M), "export directory does not name morvalen.dll")
        check(re.search(r"^ Ordinal base: 1$", directory, re.M), "ordinal base is not 1")
        table = directory.split("Export Table:", 1)[-1]
        rows = re.findall(r"^\s+(\d+)\s+0x[0-9a-f]+\s+\S+$", table, re.M)
        check(rows == ["1", "2", "3", "4"], f"export table holds ordinals {rows}, expected 1 to 4")
    else:
        directory = run(tool("objdump", platform["objdump"]), "-p", module)
        check(re.search(r"^Name\s+\S+\s+morvalen\.dll$", directory, re.M), "export directory does not name morvalen.dll")
        check(re.search(r"^Ordinal Base\s+1$", directory, re.M), "ordinal base is not 1")
        check(re.search(r"Export Address Table\s+0+4$", directory, re.M), "export address table does not hold 4 entries")
        check(re.search(r"\[Name Pointer/Ordinal\] Table\s+0+4$", directory, re.M), "name table does not hold 4 entries")

    exports, data_rva = [], None
    for block in re.findall(r"Export \{(.*?)\}", readobj(module, "--coff-exports"), re.S):
        ordinal = int(re.search(r"Ordinal: (\d+)", block).group(1))
        name = re.search(r"Name: (.*)", block).group(1).strip()
        check("Forward" not in block, f"{name} is a forwarder")
        exports.append((ordinal, name))
        if name == "?nmorvalen@@3HA":
            data_rva = int(re.search(r"RVA: (0x[0-9A-Fa-f]+)", block).group(1), 16)
    check(exports == expected_exports, f"exports {exports}, expected {expected_exports}")

    imports = readobj(module, "--coff-imports")
    libraries = re.findall(r"^\s+Name: (.*)$", imports, re.M)
    symbols = re.findall(r"Symbol: (\S+)", imports)
    library, symbol = IMPORTS[flavour]
    check(libraries == [library], f"imports from {libraries}, expected {library} alone")
    check(symbols == [symbol], f"imports {symbols}, expected {symbol} alone")
    check("DelayImport" not in imports, "delay imports")

    # The data item lives in a section that cannot execute.
    sections = readobj(module, "--sections")
    # No .CRT initialiser tables and no .tls callbacks: nothing of the
    # module's own runs at load or unload but its entry point.
    names = set(re.findall(r"^\s+Name: (\.\w+)", sections, re.M))
    allowed = {".text", ".rdata", ".data", ".bss", ".reloc"} | platform["sections"]
    allowed.add(".rsrc")
    check(names <= allowed, f"unexpected sections {sorted(names)}")
    for block in re.findall(r"Section \{(.*?)\n  \}", sections, re.S):
        address = int(re.search(r"VirtualAddress: (0x[0-9A-Fa-f]+)", block).group(1), 16)
        size = int(re.search(r"VirtualSize: (0x[0-9A-Fa-f]+)", block).group(1), 16)
        if data_rva is not None and address <= data_rva < address + size:
            check("IMAGE_SCN_MEM_EXECUTE" not in block, "the data item is in an executable section")

    if flavour == "reference":
        check_manifest(module, platform["manifest"])
    else:
        # Nothing to bind, so no manifest: its one resource is its version,
        # whose description names the flavour.
        check_version_resource(module, None, None, 2, "runtime-free")

    debug = readobj(module, "--coff-debug-directory")
    check("Type: CodeView" in debug, "no CodeView debug entry")
    check(re.search(r"PDBFileName: morvalen\.pdb$", debug, re.M), "the debug entry does not name morvalen.pdb alone")
    with open(pdb, "rb") as file:
        check(file.read(32).startswith(b"Microsoft C/C++ MSF 7.00"), f"{pdb} is not a PDB")

    # The import library: each item imported by its decorated name; the data
    # item as data, which a host reaches through its import address alone,
    # with no code thunk that would make the data a call target.
    members = {}
    for block in readobj(implib).split("\nFile: ")[1:]:
        if "Format: COFF-import-file" not in block:
            continue
        kind = re.search(r"^Type: (\w+)", block, re.M).group(1)
        name_type = re.search(r"^Name type: (\w+)", block, re.M).group(1)
        names = re.findall(r"^Symbol: (\S+)", block, re.M)
        imported = [name for name in names if name.startswith("__imp_")]
        if len(imported) != 1:
            failures.append(f"{implib}: an import member with symbols {names}")
            continue
        members[imported[0][len("__imp_"):]] = (kind, name_type, sorted(names))
    expected_members = {
        name: ("data", "name", [f"__imp_{name}"]) if name == "?nmorvalen@@3HA" else
              ("code", "name", sorted([name, f"__imp_{name}"]))
        for _, name in expected_exports
    }
    check(members == expected_members, f"{implib} imports {members}, expected {expected_members}")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "elf":
        check_elf(sys.argv[2])
    elif len(sys.argv) == 7 and sys.argv[1] == "pe" and sys.argv[2] in ARCHITECTURES and sys.argv[3] in IMPORTS:
        check_pe(*sys.argv[2:])
    elif len(sys.argv) == 6 and sys.argv[1] == "program" and sys.argv[2] in ARCHITECTURES:
        check_program(*sys.argv[2:])
    elif len(sys.argv) == 7 and sys.argv[1] == "dll" and sys.argv[2] in ARCHITECTURES and sys.argv[3] in IMPORTS:
        check_dll(*sys.argv[2:])
    else:
        sys.exit(__doc__)
    for failure in failures:
        print(f"FAIL: {failure}")
    print("module checks: " + ("failed" if failures else "all passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
