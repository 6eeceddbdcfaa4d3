# Seeds of the page bridge harness: each lesson page's controls created with their PARAM
# values, clicked, and their methods called as the pages' scripts call them (one request a
# line). Usage: python3 page_bridge_seeds.py PAGES_FOLDER CORPUS_FOLDER
import glob
import json
import os
import re
import sys

pages, folder = sys.argv[1], sys.argv[2]
os.makedirs(folder, exist_ok=True)
element = re.compile(r'<object id="(\w+)" classid="(clsid:[0-9A-F-]+)" width="(\d+)" height="(\d+)">(.*?)</object>', re.S)
for page in sorted(glob.glob(os.path.join(pages, '*.htm'))):
    text = open(page, encoding='utf-8', errors='replace').read()
    for name, clsid, width, height, body in element.findall(text):
        params = [[n, v] for n, v in re.findall(r'<param name="([^"]*)" value="([^"]*)"', body)]
        requests = [{'op': 'create', 'doc': 'd', 'classid': clsid, 'width': int(width), 'height': int(height),
                     'params': params}]
        for x, y, kind, buttons in [(40, 40, 'down', 1), (40, 40, 'up', 0), (120, 60, 'move', 0)]:
            requests.append({'op': 'input', 'doc': 'd', 'ctl': 1, 'type': kind, 'x': x, 'y': y, 'button': 0,
                             'buttons': buttons})
        for method, args in sorted(set(re.findall(name + r'\.([A-Z]\w*)\(([^)]*)\)', text))):
            values = [a.strip().strip('"\'') for a in args.split(',') if a.strip()]
            requests.append({'op': 'invoke', 'doc': 'd', 'ctl': 1, 'name': method, 'args': values})
        with open(os.path.join(folder, os.path.basename(page)[:-4] + '.jsonl'), 'w') as out:
            out.write('\n'.join(json.dumps(r, separators=(',', ':')) for r in requests) + '\n')
